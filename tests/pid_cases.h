// The controller's cases as a plain C++11 table, so the host's tests and the board programs run
// the same rows. Gains, measurements and intervals are chosen so that every intermediate value
// is exact in float and in double: one expected output serves every type on every target.
#ifndef NORV_TESTS_PID_CASES_H
#define NORV_TESTS_PID_CASES_H

namespace pid_cases {

enum Action {
    END,     // no more steps
    FEED,    // setInput(value, time)
    UPDATE,  // update(value, time), time being the interval
    TARGET,  // setTarget(value); `expected` is not checked
};

struct Step {
    Action action;
    double value;
    unsigned long time;
    double expected;  // the output after the step
};

const int kMaxSteps = 5;

struct Case {
    const char* name;
    double kp, ki, kd;
    Step steps[kMaxSteps];
};

const Case kCases[] = {
    {"FirstFeedAtZeroGivesZero",
     1,
     0.5,
     0.25,
     {{FEED, 0, 0, 0}, {TARGET, 8, 0, 0}, {FEED, 0, 500, 14}}},
    {"FeedBeforeTargetWorksAgainstZero", 1, 0, 0, {{FEED, -5, 1000, 5}}},
    {"ZeroIntervalAddsNoIntegralNoDerivative",
     1,
     1,
     1,
     {{TARGET, 4, 0, 0}, {UPDATE, 0, 1000, 12}, {UPDATE, 2, 0, 6}, {UPDATE, 2, 1000, 8}}},
    {"SignChangeResetsIntegral", 0, 1, 0, {{UPDATE, -2, 1000, 2}, {UPDATE, 1, 1000, -1}}},
    {"ZeroIsNoSign", 0, 1, 0, {{UPDATE, -2, 1000, 2}, {UPDATE, 0, 1000, 2}, {UPDATE, 1, 1000, 1}}},
    {"ZeroIntervalStillResetsOnSignChange", 0, 1, 0, {{UPDATE, -2, 1000, 2}, {UPDATE, 1, 0, 0}}},
    {"UpdateDoesNotMoveLastTime",
     0,
     1,
     0,
     {{TARGET, 1, 0, 0}, {FEED, 0, 1000, 1}, {UPDATE, 0, 500, 1.5}, {FEED, 0, 2000, 2.5}}},
    {"DerivativeKickOnNewTarget",
     0,
     0,
     1,
     {{UPDATE, 0, 1000, 0}, {TARGET, 3, 0, 0}, {UPDATE, 0, 500, 6}, {UPDATE, 0, 500, 0}}},
    {"DerivativeDividesByDt", 0, 0, 2, {{UPDATE, -1, 250, 8}, {UPDATE, -3, 250, 16}}},
    // kd and dt are the same value, 0.001 rounded to V, so the quotient is exact.
    {"DerivativeOverOneMillisecond", 0, 0, 0.001, {{UPDATE, -1, 1, 1}, {FEED, -3, 1, 2}}},
    {"ProportionalOnly", 2, 0, 0, {{TARGET, 1.5, 0, 0}, {FEED, 0.25, 10, 2.5}}},
};

const int kCaseCount = sizeof(kCases) / sizeof(kCases[0]);

// Runs one row on a fresh controller of type Controller (a norv::PID<V>). Returns the index of
// the first step whose output differs from the row, or whose update() returned anything but
// that output, or -1 when all match; *got receives that step's output.
template <typename Controller, typename V>
int run(const Case& c, V* got) {
    Controller pid(static_cast<V>(c.kp), static_cast<V>(c.ki), static_cast<V>(c.kd));
    for (int s = 0; s < kMaxSteps && c.steps[s].action != END; ++s) {
        const Step& step = c.steps[s];
        const V value = static_cast<V>(step.value);
        if (step.action == TARGET) {
            pid.setTarget(value);
            continue;
        }
        V returned = 0;
        if (step.action == FEED) {
            pid.setInput(value, step.time);
        } else {
            returned = pid.update(value, step.time);
        }
        *got = pid.getOutput();
        if (*got != static_cast<V>(step.expected) || (step.action == UPDATE && returned != *got)) {
            return s;
        }
    }
    return -1;
}

}  // namespace pid_cases

#endif  // NORV_TESTS_PID_CASES_H
