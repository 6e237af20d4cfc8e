// The pictures of a display over a run, replayed from its trace: what the board sent to an LCD
// backpack goes through a model of its own at the same board times, and a picture is kept
// whenever what the glass shows changes and then holds for a moment a person would see.
#ifndef NORV_TESTBENCH_PAGE_DISPLAYS_H
#define NORV_TESTBENCH_PAGE_DISPLAYS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "Trace.h"
#include "page/Page.h"
#include "pictures/LcdPicture.h"

namespace norv::testbench {

struct ReplayLimits {
    uint64_t hold = 20000;   // board microseconds a look must last to be a picture of its own
    size_t pictures = 5000;  // past this many, only the last look is kept
    // A circuit's display is looked at again once it has been left alone for this many board
    // microseconds (a picture's time is then within it), or, kept busy, every half hold.
    uint64_t step = 1000;
};

// The LCD backpack at `address`, columns by rows, from its first byte in the trace on. The last
// look is always kept, so the last picture is the display as the run left it.
std::vector<PagePicture> lcdBackpackPictures(const Trace& trace, uint8_t address, int columns = 16,
                                             int rows = 2, const LcdLook& style = {},
                                             const ReplayLimits& limits = {});

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PAGE_DISPLAYS_H
