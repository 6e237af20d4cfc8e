// The closed-loop scenarios, each held to the figure it must meet: the production controller's
// figure against a bound of its own and against the exact controller's figure in the same
// run.
#include "scenarios.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace scenarios {

void PrintTo(const Bound& row, std::ostream* os) {
    *os << row.scenario << " " << row.figure;
}

}  // namespace scenarios

namespace {

const scenarios::Scenario& find(const char* name) {
    for (const scenarios::Scenario& s : scenarios::kScenarios) {
        if (std::strcmp(s.name, name) == 0) {
            return s;
        }
    }
    ADD_FAILURE() << "no scenario " << name;
    return scenarios::kScenarios[0];
}

class Scenario : public testing::TestWithParam<scenarios::Bound> {};

TEST_P(Scenario, MeetsItsFigure) {
    const scenarios::Bound& row = GetParam();
    const scenarios::Result r = find(row.scenario).run();
    ASSERT_EQ(r.figures.count(row.figure), 1u) << row.figure;
    const std::pair<double, double> f = r.figures.at(row.figure);
    EXPECT_LE(f.second, row.most) << "exact controller: " << f.first;
    if (row.ratio > 0) {
        EXPECT_LE(f.second, row.ratio * f.first) << "exact controller: " << f.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Scenario, testing::ValuesIn(scenarios::kBounds),
                         [](const testing::TestParamInfo<scenarios::Bound>& info) {
                             std::string name =
                                 std::string(info.param.scenario) + "_" + info.param.figure;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
