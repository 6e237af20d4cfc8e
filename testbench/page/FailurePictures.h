// What a failing test leaves for a person to look at: the run as a page and a picture of each
// display, written beside the test's XML result, their paths for the failure message.
#ifndef NORV_TESTBENCH_PAGE_FAILUREPICTURES_H
#define NORV_TESTBENCH_PAGE_FAILUREPICTURES_H

#include <string>
#include <vector>

#include "Bench.h"

namespace norv::testbench {

// The folder a failing test writes into: NORV_TEST_PICTURES from the environment (what
// norv_add_sketch_test sets, the folder of its XML results), else the folder of the XML file
// that --gtest_output names (`xml_output`, "xml:PATH"); empty when there is neither.
std::string picturesFolder(const std::string& xml_output);

// Writes `<folder>/<test>.html` (the bench's trace as a page, with the pictures of the LCD
// backpacks on the bus) and `<folder>/<test>.<display>.png` for each; gives the paths written.
std::vector<std::string> writeFailurePictures(const Bench& bench, const std::string& folder,
                                              const std::string& test);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PAGE_FAILUREPICTURES_H
