// A scenario file: steps run on board time against a sketch and its circuit. delay waits,
// wait-serial waits for a text anywhere in what the port printed since the previous match,
// write-serial sends text or bytes to the program, set-control sets a part's control,
// expect-pin checks a part's pin through the nets, take-screenshot saves a display's picture or
// holds it against one saved before (paths beside the scenario file). The whole file is checked
// when it loads (steps, keys, part ids, controls and pins against the circuit), so a scenario never
// runs half; a failing step, a time-out or a --fail-text stops the run with what was expected and
// what was seen.
#ifndef NORV_TESTBENCH_CIRCUIT_SCENARIO_H
#define NORV_TESTBENCH_CIRCUIT_SCENARIO_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "Bench.h"
#include "circuit/Circuit.h"

namespace norv::testbench {

// Exit statuses of a scenario run: a step that failed (or a --fail-text seen), and the time-out
// (the value the simulators' command line uses).
constexpr int kScenarioFailed = 4;
constexpr int kScenarioTimedOut = 42;

struct Step {
    enum Kind { Delay, WaitSerial, WriteSerial, SetControl, ExpectPin, Screenshot };
    Kind kind = Delay;
    size_t line = 0;
    size_t column = 0;
    uint64_t duration = 0;    // delay
    std::string text;         // wait-serial, write-serial
    std::string part;         // set-control, expect-pin
    std::string control;      // set-control
    std::string pin;          // expect-pin
    std::string saveTo;       // take-screenshot: where to write the picture, or empty
    std::string compareWith;  // and the picture to hold it against, or empty
    double value = 0;         // set-control, expect-pin
    const char* name() const;
};

struct Scenario {
    std::string file;
    std::string name;
    std::vector<Step> steps;
};

// Reads a scenario (or its text), checked against the circuit when one is given; refusals
// throw FormatError ("FILE:LINE:COLUMN: reason").
Scenario readScenario(const std::string& path, const Circuit* circuit);
Scenario parseScenario(const std::string& text, const std::string& file, const Circuit* circuit);

struct ScenarioOptions {
    uint64_t timeout = 30000000;          // board time: 30 s
    std::vector<std::string> expectText;  // the run passes once each has been printed
    std::vector<std::string> failText;    // the run fails once any is printed
    bool log = true;                      // print "[name] ..." lines on standard error
};

struct ScenarioResult {
    int status = 0;       // 0, kScenarioFailed or kScenarioTimedOut
    std::string message;  // why it failed, for a person
    bool passed() const { return status == 0; }
};

// setup() once, then loop() again and again, with the steps on board time beside them, until
// the last step is done (or the expected texts are all printed), a step fails or the time-out
// comes. A hang of the sketch is the bench's HangError, as in any run.
ScenarioResult runScenario(Bench& bench, Circuit& circuit, const Scenario& scenario,
                           void (*setup)(), void (*loop)(), const ScenarioOptions& options = {});

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_CIRCUIT_SCENARIO_H
