// The run as one HTML page a person opens in a browser: every pin, serial port, bus address,
// part and display on one board-time axis, with zoom, pan, a cursor and a search of the serial
// text. The page is self-contained: the trace, its pictures and its script are inside it, and it
// fetches nothing.
#ifndef NORV_TESTBENCH_PAGE_PAGE_H
#define NORV_TESTBENCH_PAGE_PAGE_H

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "Trace.h"
#include "pictures/Image.h"

namespace norv::testbench {

// A display as it looked from `time` on, shown on the display's own lane.
struct PagePicture {
    uint64_t time;
    std::string lane;  // the display's name, "LCD at 0x27"
    Image picture;
};

struct PageOptions {
    std::string title = "norv run";
    // Board time at the end of the run, so the axis reaches it when the last entry came earlier.
    uint64_t end = 0;
    std::vector<PagePicture> pictures;
};

void writePage(const Trace& trace, std::ostream& out, const PageOptions& options = {});
// False, with the reason in `error`, when the file cannot be written.
bool writePage(const Trace& trace, const std::string& path, const PageOptions& options,
               std::string* error = nullptr);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PAGE_PAGE_H
