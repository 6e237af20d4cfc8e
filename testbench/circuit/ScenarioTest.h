// GoogleTest support for circuits and scenarios: a sketch test runs a scenario against the
// sketch under test and its circuit, and the scenario's failure (a step, the time-out, a
// refused file) is the test's own.
//
//     SKETCH_TEST(Lock, Opens) {
//         EXPECT_TRUE(scenarioPasses(bench, "diagram.json", "opens.test.yaml"));
//     }
#ifndef NORV_TESTBENCH_CIRCUIT_SCENARIOTEST_H
#define NORV_TESTBENCH_CIRCUIT_SCENARIOTEST_H

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "circuit/Circuit.h"
#include "circuit/Scenario.h"

// The sketch under test.
void setup();
void loop();

namespace norv::testbench {

// Runs the scenario with the sketch's setup() and loop() on a circuit already loaded (its parts'
// handles in the test's hands).
inline testing::AssertionResult scenarioPasses(Bench& bench, Circuit& circuit,
                                               const std::string& scenarioFile,
                                               const ScenarioOptions& options = {}) {
    try {
        const Scenario scenario = readScenario(scenarioFile, &circuit);
        const ScenarioResult r = runScenario(bench, circuit, scenario, setup, loop, options);
        if (r.passed()) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << "scenario " << scenarioFile << " (exit status " << r.status << "): " << r.message;
    } catch (const std::exception& e) {
        return testing::AssertionFailure() << e.what();
    }
}

// The same with the circuit loaded from its file first.
inline testing::AssertionResult scenarioPasses(Bench& bench, const std::string& circuitFile,
                                               const std::string& scenarioFile,
                                               const ScenarioOptions& options = {}) {
    try {
        Circuit circuit(bench, circuitFile);
        return scenarioPasses(bench, circuit, scenarioFile, options);
    } catch (const std::exception& e) {
        return testing::AssertionFailure() << e.what();
    }
}

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_CIRCUIT_SCENARIOTEST_H
