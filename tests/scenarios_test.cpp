// The closed-loop scenarios, each held to the figure it must meet: the production controller's
// figure against a bound of its own and against the specified controller's figure in the same
// run.
#include "scenarios.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

struct Bound {
    const char* scenario;
    const char* figure;
    double most;   // the production controller's figure is at most this
    double ratio;  // and at most this times the specified controller's; 0: no comparison
};

void PrintTo(const Bound& row, std::ostream* os) {
    *os << row.scenario << " " << row.figure;
}

const scenarios::Scenario& find(const char* name) {
    for (const scenarios::Scenario& s : scenarios::kScenarios) {
        if (std::strcmp(s.name, name) == 0) {
            return s;
        }
    }
    ADD_FAILURE() << "no scenario " << name;
    return scenarios::kScenarios[0];
}

class Scenario : public testing::TestWithParam<Bound> {};

TEST_P(Scenario, MeetsItsFigure) {
    const Bound& row = GetParam();
    const scenarios::Result r = find(row.scenario).run();
    ASSERT_EQ(r.figures.count(row.figure), 1u) << row.figure;
    const std::pair<double, double> f = r.figures.at(row.figure);
    EXPECT_LE(f.second, row.most) << "specified controller: " << f.first;
    if (row.ratio > 0) {
        EXPECT_LE(f.second, row.ratio * f.first) << "specified controller: " << f.first;
    }
}

// Overshoot and swing are fractions of the step, settling times seconds to stay within 2 %,
// jumps and noise in output units.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Scenario,
    testing::Values(Bound{"windup", "overshoot", 0.07, 0.7}, Bound{"windup", "swing", 0.07, 0.3},
                    Bound{"windup", "settling time", 16, 0.5},
                    Bound{"windup-back-calculation", "overshoot", 0.08, 0.8},
                    Bound{"windup-back-calculation", "swing", 0.08, 0.3},
                    Bound{"windup-back-calculation", "settling time", 16, 0.5},
                    // No kick: the largest jump is the proportional term's kp times the step.
                    Bound{"setpoint-step", "peak output", 2.01, 0.05},
                    Bound{"noise", "output noise", 0.12, 0.15},
                    Bound{"noise-unfiltered", "output noise", 0.8, 1},
                    Bound{"manual-to-automatic", "jump at the switch", 0.01, 0.001},
                    Bound{"gain-change", "jump at the change", 0.001, 0.01},
                    Bound{"tuned-first-order", "overshoot", 0.10, 0},
                    Bound{"tuned-first-order", "settling time", 12, 0},
                    Bound{"tuned-first-order", "overshoot, no-overshoot rule", 0.2, 0},
                    Bound{"tuned-first-order", "settling time, no-overshoot rule", 30, 0},
                    Bound{"tuned-second-order", "overshoot", 0.05, 0},
                    Bound{"tuned-second-order", "settling time", 8, 0},
                    Bound{"tuned-second-order", "overshoot, no-overshoot rule", 0.1, 0},
                    Bound{"tuned-second-order", "settling time, no-overshoot rule", 20, 0},
                    Bound{"tuned-integrating", "overshoot", 0.25, 0},
                    Bound{"tuned-integrating", "settling time", 18, 0},
                    Bound{"tuned-integrating", "overshoot, no-overshoot rule", 0.45, 0},
                    Bound{"tuned-integrating", "settling time, no-overshoot rule", 60, 0}),
    [](const testing::TestParamInfo<Bound>& info) {
        std::string name = std::string(info.param.scenario) + "_" + info.param.figure;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

}  // namespace
