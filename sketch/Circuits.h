// The runner's circuit and scenario (--circuit, --scenario): one unit when the build has
// circuits (libyaml), another that refuses them when it has not.
#ifndef NORV_SKETCH_CIRCUITS_H
#define NORV_SKETCH_CIRCUITS_H

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Options.h"
#include "RunPage.h"
#include "page/Page.h"

namespace norv {
namespace testbench {
class Bench;
class Network;
}  // namespace testbench
namespace sketch {

// Loads the circuit and the scenario the options name onto the bench, before setup() runs:
// false, with the reason (FILE:LINE:COLUMN: ...), when a file is refused. Nothing to load is
// no error.
bool loadCircuit(testbench::Bench& bench, const Options& options, std::string& error);
// Whether a scenario (or --expect-text / --fail-text) runs the sketch instead of the bounds.
bool scenarioLoaded();
// Runs setup() and loop() under the scenario; the exit status (0 when it passed), with the
// failure on standard error.
int runScenario(testbench::Bench& bench, void (*setup)(), void (*loop)(), const char* program);
// The circuit's displays as text, for the end of the run.
std::string circuitDisplays();
// A PNG of each circuit part that has a picture, as <folder>/<id>.png; false, with the reason,
// on the first that cannot be written.
bool circuitScreenshots(const std::string& folder, std::string& error);
// The circuit's LCDs behind an I2C backpack, for the run's page.
std::vector<PageLcd> circuitLcds();
// The pictures of the displays of the circuit file `file` over the run, for its page: the
// circuit built again and the trace played into it until `end`. False, with the reason, when it
// cannot be built again (a part type the program registers itself), or while a bench is
// installed.
// The options name the file (--circuit) and the board it is of several (--circuit-board).
bool circuitPictures(const testbench::Trace& trace, const Options& options, uint64_t end,
                     std::vector<testbench::PagePicture>& pictures, std::string& error);
// Whether `e` is parts fighting on a net (a contention of the circuit, or of boards wired
// together).
bool isContention(const std::exception& e);
// The network of a circuit file with several board parts: each board part's program (NAME,
// PROGRAM) with its own options. Throws std::invalid_argument for a board it cannot match, and
// the refusal of the file (FILE:LINE:COLUMN) as a std::runtime_error.
std::unique_ptr<testbench::Network> circuitNetwork(
    const std::string& circuit, const std::vector<std::pair<std::string, std::string>>& boards,
    const std::vector<std::vector<std::string>>& options);
// Drops the circuit; before the bench goes.
void releaseCircuit();

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_CIRCUITS_H
