// The pictures of a circuit's displays over a run, replayed from its trace: the circuit is built
// again on a bench of its own, the board's side of every pin and bus is played back into it at
// the entries' board times, and each display part is looked at (its picture()) as it goes. Any
// part that draws itself takes part, whatever its type; only the single lights are left to their
// lanes.
#ifndef NORV_TESTBENCH_PAGE_CIRCUITPICTURES_H
#define NORV_TESTBENCH_PAGE_CIRCUITPICTURES_H

#include <stdint.h>

#include <string>
#include <vector>

#include "Trace.h"
#include "page/Displays.h"
#include "page/Page.h"

namespace norv::testbench {

struct CircuitReplay {
    // Each display part's pictures on the lane of its id, each part's in time order.
    std::vector<PagePicture> pictures;
    // Why the replay stopped before the trace's end (parts that fought on a net, a part that
    // threw), "" when it ran to the end. The pictures up to there are kept.
    std::string stopped;
};

// Replays `trace` into the circuit of `text` (a circuit file's content, named `file` in
// refusals) until `end` (0: the last entry). A circuit that cannot be built throws as the
// loader does; nothing else throws. No bench may be installed while it runs: it installs one.
// With `board`, the circuit is of several boards and the trace is that board's (Circuit::Only).
CircuitReplay replayCircuit(const Trace& trace, const std::string& text, const std::string& file,
                            uint64_t end = 0, const ReplayLimits& limits = {},
                            const std::string& board = "");

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PAGE_CIRCUITPICTURES_H
