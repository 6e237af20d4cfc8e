// The runner with several boards: `--board NAME=PROGRAM` (repeated) runs each program as a board
// of one network on one board time, and `--wire END=END` wires them (testbench/network/).
#ifndef NORV_SKETCH_BOARDS_H
#define NORV_SKETCH_BOARDS_H

namespace norv {
namespace sketch {

// Whether the command line names boards: then this program runs them, not its own sketch.
bool isNetwork(int argc, const char* const* argv);

// Runs the network the command line describes. Options before the first --board are every
// board's, those after one are that board's alone; --wire, --millis and --trace are the
// network's, and so is a --circuit FILE before the first --board: a circuit file with several
// board parts, each --board NAME one of them (its parts on that board, the wires between the
// boards' pins the network's). Exit status 0 when every board ran to the bound, 3 when one
// hung, 1 when one ended otherwise, 2 for a command line or a circuit it cannot read, or a
// board that refused its input.
int runNetwork(int argc, const char* const* argv);

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_BOARDS_H
