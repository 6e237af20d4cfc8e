// GoogleTest support for the bench: a fixture that gives every test a bench of its own, and
// assertions on serial text and pin histories that print what was there when they fail.
#ifndef NORV_TESTBENCH_BENCHTEST_H
#define NORV_TESTBENCH_BENCHTEST_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Bench.h"
#include "Export.h"
#include "page/FailurePictures.h"

namespace norv::testbench {

// Each test gets a fresh bench: board time 0, empty ports, undriven pins, an empty trace.
// GoogleTest constructs the fixture anew for every test, so nothing of the bench is carried
// over, in any order and any number of repeats. The program's own globals are another matter:
// a sketch's keep what the tests before left in them, so a test of a sketch is a SKETCH_TEST
// (SketchTest.h), in a process of its own. In a program that links norv::testbench_startup,
// the first test gets the bench made at start-up, with what the program's constructors did on
// it. What the bench reports (dropped entries, unread input) is printed after the test. A test
// that fails leaves the run as a page and its displays' pictures beside its XML result
// (page/FailurePictures.h), and its failure message says where.
class BenchTest : public testing::Test {
  protected:
    void TearDown() override {
        const std::string r = bench.report();
        if (!r.empty()) {
            std::printf("test bench: %s", r.c_str());
        }
        if (HasFailure()) {
            leavePictures();
        }
    }

    void leavePictures() {
        const std::string folder = picturesFolder(GTEST_FLAG_GET(output));
        if (folder.empty()) {
            return;
        }
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string test = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : test) {
            c = c == '/' ? '_' : c;  // a parameterized test's name holds one
        }
        std::string paths;
        for (const std::string& p : writeFailurePictures(bench, folder, test)) {
            paths += "\n  " + p;
        }
        if (!paths.empty()) {
            ADD_FAILURE() << "what the test saw, to look at:" << paths;
        }
    }

    std::unique_ptr<Bench> owned_ = Bench::takeStartUp();
    Bench& bench = *owned_;
};

// The port's text contains `part`. A failure shows both texts escaped as the CSV has serial
// bytes, so that "\r\n" and "\n" tell apart.
inline testing::AssertionResult Printed(const Bench::Port& port, const std::string& part) {
    if (port.text().find(part) != std::string::npos) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "the port's text does not contain \"" << escaped(part, false) << "\"; it is \""
           << escaped(port.text(), false) << "\"";
}

// The changes of one kind on a pin were exactly these {board time, value} steps.
inline testing::AssertionResult Changed(const Bench::Pin& pin,
                                        const std::vector<std::pair<uint64_t, int>>& expected,
                                        Entry::Kind kind = Entry::Digital) {
    const auto actual = pin.history(kind);
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    auto show = [](const std::vector<std::pair<uint64_t, int>>& steps) {
        std::string s = "{";
        for (const auto& step : steps) {
            s += " " + std::to_string(step.first) + "us:" + std::to_string(step.second);
        }
        return s + " }";
    };
    return testing::AssertionFailure()
           << "the pin changed " << show(actual) << ", expected " << show(expected);
}

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_BENCHTEST_H
