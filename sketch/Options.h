// The sketch runner's command line. Each option is a row of one table, so adding an option is
// adding a field here and a row there.
#ifndef NORV_SKETCH_OPTIONS_H
#define NORV_SKETCH_OPTIONS_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "Script.h"

namespace norv {
namespace sketch {

struct Options {
    // The bounds of a run; it ends at the first one reached, and runs forever without one.
    std::optional<unsigned long> loops;  // calls of loop()
    // The time at which no further loop() starts (--millis), in microseconds.
    std::optional<uint64_t> until;
    bool help = false;
    // The test bench (testbench/): any of these runs the sketch on it.
    bool virtualTime = false;                // on board time: waits cost nothing
    std::string trace;                       // write the pins and serial traffic here
    size_t traceLimit = size_t{1} << 20;     // entries the trace keeps (--trace-limit)
    std::string display;                     // the LCDs' displays at the end; unset, stderr
    std::string html;                        // the run as a page, written however it ends
    std::string screenshots;                 // a folder for the displays' pictures at the end
    std::optional<std::string> serialInput;  // arrives on Serial at the start
    std::string serialFile;                  // its bytes arrive on Serial at the start
    bool terminal = false;                   // Serial also reads standard input
    bool lineRate = true;                    // on the bench, serial bytes take board time
    // --pin, --analog, --serial, --i2c, --spi, --script, in order: the devices are inputs too.
    std::vector<Input> inputs;
    bool realTime = false;  // the bench on the wall clock, sleeping in waits
    // Where the pin and servo lines go; unset, to standard output without --virtual, and to
    // the trace only (or nowhere, without one) with it.
    enum class PinLog { Unset, Stdout, Stderr, Trace, None };
    PinLog pinLog = PinLog::Unset;
    // The hang guard: the board time one setup() or loop() may take, and the wall time without
    // any board call; each in microseconds, 0 for none. Unset, the bench's defaults.
    std::optional<uint64_t> hangLimit;
    std::optional<uint64_t> watchdog;
    // How far each idle read of the clock, a pin or a port moves board time, in microseconds;
    // unset, the bench's default.
    std::optional<uint64_t> idleStep;
    // A circuit file on the bench, and a scenario run against it on board time, with its
    // time-out (board time) and the texts the run expects or fails on.
    std::string circuit;
    // With a circuit of several boards: the board part this program is.
    std::string circuitBoard;
    std::string scenario;
    std::optional<uint64_t> timeout;
    std::vector<std::string> expectText;
    std::vector<std::string> failText;
};

struct Parsed {
    Options options;
    std::string error;  // empty when the command line was understood
};

// Reads argv[1..argc-1]. Values follow their option as the next argument or after '='.
Parsed parse(int argc, const char* const* argv);

// The end of a run in time, as --millis and --timeout take it: a time (1.5s, 200ms, 0) or a
// bare count of milliseconds, in microseconds; false, with what one looks like in `error`.
bool parseUntil(const char* text, std::optional<uint64_t>& out, std::string& error);

// The usage text, listing every option.
std::string usage(const char* program);

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_OPTIONS_H
