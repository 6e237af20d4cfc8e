#include "Autotune.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "autotune_loop.h"
#include "plants.h"

// Every member compiled for both types, whether or not a test calls it.
template class norv::Autotune<double>;
template class norv::Autotune<float>;

namespace {

using plants::Plant;

const unsigned long kStepMs = 10;
const double kDt = kStepMs / 1000.0;

template <typename V>
using Tuner = norv::Autotune<V>;
using State = Tuner<double>::State;
using Failure = Tuner<double>::Failure;
using Rule = Tuner<double>::Rule;

// Runs the relay against the plant every 10 ms from time t0 until the tuner stops, at most
// `limit` ms; the plant starts at rest at 0.
template <typename V>
Tuner<V> tune(Tuner<V> tuner, Plant plant, unsigned long t0 = 0, unsigned long limit = 1000000) {
    double y = plant.output();
    for (unsigned long t = 0; t <= limit && tuner.getState() == Tuner<V>::State::Running;
         t += kStepMs) {
        y = plant.step(static_cast<double>(tuner.setInput(static_cast<V>(y), t0 + t)));
    }
    return tuner;
}

// The exact limit cycle of a relay (step d, hysteresis h) around a plant whose cycle can be
// solved in closed form; the sampled simulation must find it within one per cent.
struct Exact {
    bool known;
    double amplitude, period;
};

// The three plants of the closed-loop tests, each with its relay and its exact cycle if known.
struct PlantRow {
    const char* name;
    Plant plant;
    double step, hysteresis;
    Exact exact;
};

PlantRow firstOrderRow() {
    // gain 2, lag 5 s, dead time 1 s. Switching down at +h, the measurement keeps rising for the
    // dead time, then falls towards -K d: a = K d - (K d - h) e^(-L/T), and a half period is
    // L + T ln(2 K d / (K d - h) - e^(-L/T)).
    const double k = 2, tau = 5, l = 1, d = 1, h = 0.05;
    const double a = k * d - (k * d - h) * std::exp(-l / tau);
    const double half = l + tau * std::log(2 * k * d / (k * d - h) - std::exp(-l / tau));
    return {"FirstOrderWithDeadTime", Plant::firstOrder(k, tau, l, kDt), d, h, {true, a, 2 * half}};
}

PlantRow secondOrderRow() {
    return {"SecondOrder", Plant::secondOrder(1, 3, 1, 0.3, kDt), 1, 0.05, {false, 0, 0}};
}

PlantRow integratingRow() {
    // gain 0.5 /s, dead time 1 s: a triangle, a = h + K d L, period 4 L + 4 h / (K d). The
    // hysteresis lies between two samples of the triangle, so no sample sits on a threshold.
    const double k = 0.5, l = 1, d = 1, h = 0.0525;
    return {"Integrating",
            Plant::integrating(k, l, kDt),
            d,
            h,
            {true, h + k * d * l, 4 * l + 4 * h / (k * d)}};
}

void PrintTo(const PlantRow& row, std::ostream* os) {
    *os << row.name;
}

std::string rowName(const testing::TestParamInfo<PlantRow>& info) {
    return info.param.name;
}

class Relay : public testing::TestWithParam<PlantRow> {};

// The describing function assumes a sine at the plant's output; the real cycle is closer to a
// triangle, whose peak is higher than its fundamental, so the relay's Ku comes out below the
// prediction by up to a quarter on these plants, while the period stays within 5 %.
TEST_P(Relay, FindsTheLimitCycle) {
    const PlantRow& row = GetParam();
    const plants::Prediction df = plants::describingFunction(row.plant, row.step, row.hysteresis);
    const Tuner<double> d = tune(Tuner<double>(0, 0, row.step, row.hysteresis), row.plant);
    ASSERT_EQ(d.getState(), State::Done) << static_cast<int>(d.getFailure());
    EXPECT_EQ(d.getCycles(), 4u);  // one discarded, three measured
    EXPECT_NEAR(d.getUltimatePeriod(), df.period, 0.05 * df.period);
    EXPECT_LE(d.getUltimateGain(), 1.01 * df.ultimateGain);
    EXPECT_GE(d.getUltimateGain(), 0.75 * df.ultimateGain);
    EXPECT_DOUBLE_EQ(d.getUltimateGain(), 4 * row.step / (M_PI * d.getAmplitude()));
    if (row.exact.known) {
        EXPECT_NEAR(d.getAmplitude(), row.exact.amplitude, 0.01 * row.exact.amplitude);
        EXPECT_NEAR(d.getUltimatePeriod(), row.exact.period, 0.01 * row.exact.period);
    }

    // A float tuner fed the same plant finds the same cycle, to float's precision.
    const Tuner<float> f =
        tune(Tuner<float>(0, 0, static_cast<float>(row.step), static_cast<float>(row.hysteresis)),
             row.plant);
    ASSERT_EQ(f.getState(), Tuner<float>::State::Done);
    EXPECT_NEAR(f.getUltimateGain(), d.getUltimateGain(), 1e-4 * d.getUltimateGain());
    EXPECT_NEAR(f.getUltimatePeriod(), d.getUltimatePeriod(), 0.011);
}

// A clock that rolls over in mid-experiment changes nothing.
TEST_P(Relay, RollingClockGivesTheSameResult) {
    const PlantRow& row = GetParam();
    const Tuner<double> tuner(0, 0, row.step, row.hysteresis);
    const Tuner<double> plain = tune(tuner, row.plant);
    const Tuner<double> rolled = tune(tuner, row.plant, 0UL - 7000UL);
    ASSERT_EQ(rolled.getState(), State::Done);
    EXPECT_EQ(rolled.getUltimateGain(), plain.getUltimateGain());
    EXPECT_EQ(rolled.getUltimatePeriod(), plain.getUltimatePeriod());
}

INSTANTIATE_TEST_SUITE_P(Autotune, Relay,
                         testing::Values(firstOrderRow(), secondOrderRow(), integratingRow()),
                         rowName);

// White measurement noise of standard deviation 0.01, well inside a hysteresis of 0.1, moves
// neither result by more than 2 %: the relay does not chatter on it.
TEST(AutotuneTest, HysteresisRidesOutMeasurementNoise) {
    const auto run = [](double sigma) {
        Tuner<double> tuner(0, 0, 1, 0.1);
        Plant plant = Plant::firstOrder(2, 5, 1, kDt);
        uint64_t state = 0x9e3779b97f4a7c15ULL;
        double y = 0;
        for (unsigned long t = 0; t < 1000000 && tuner.getState() == State::Running; t += kStepMs) {
            double noise = -6;  // twelve uniform draws less six: unit variance
            for (int k = 0; k < 12; ++k) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                noise += static_cast<double>(state >> 11) * 0x1p-53;
            }
            y = plant.step(tuner.setInput(y + sigma * noise, t));
        }
        return tuner;
    };
    const Tuner<double> clean = run(0);
    const Tuner<double> noisy = run(0.01);
    ASSERT_EQ(noisy.getState(), State::Done);
    EXPECT_NEAR(noisy.getUltimateGain(), clean.getUltimateGain(), 0.02 * clean.getUltimateGain());
    EXPECT_NEAR(noisy.getUltimatePeriod(), clean.getUltimatePeriod(),
                0.02 * clean.getUltimatePeriod());
}

TEST(AutotuneTest, RelaySwitchesPastTheHysteresisOnly) {
    struct Feed {
        double value;
        double output;
    };
    // Set point 10, output 5 +- 2, hysteresis 1.
    const Feed feeds[] = {{9, 7},   {10.5, 7}, {11.5, 3}, {10, 3},
                          {9.5, 3}, {8.9, 7},  {10.9, 7}, {11.1, 3}};
    Tuner<double> forward(10, 5, 2, 1);
    Tuner<double> reverse(10, 5, 2, 1);
    reverse.setReverse(true);
    EXPECT_EQ(forward.getOutput(), 5);  // the bias until the first measurement
    unsigned long t = 0;
    for (const Feed& f : feeds) {
        EXPECT_EQ(forward.setInput(f.value, t), f.output) << "at " << f.value;
        EXPECT_EQ(reverse.setInput(f.value, t), 10 - f.output) << "at " << f.value;
        t += 10;
    }
    EXPECT_EQ(forward.getState(), State::Running);
}

// Without hysteresis the relay switches as soon as the set point is passed, not on reaching it.
TEST(AutotuneTest, ZeroHysteresisSwitchesPastTheSetPoint) {
    const double feeds[][2] = {{-1, 1}, {0, 1}, {0.25, -1}, {0, -1}, {-0.25, 1}};
    Tuner<double> tuner(0, 0, 1, 0);
    unsigned long t = 0;
    for (const auto& f : feeds) {
        EXPECT_EQ(tuner.setInput(f[0], t), f[1]) << "at " << f[0];
        t += 10;
    }
    EXPECT_EQ(tuner.getState(), State::Running);
}

// Which failure a time-out reports, either side of one whole cycle: the measurements 10 ms
// apart, the last one repeated at the time-out. Starting above the set point, one switch (to
// "raise") is no cycle yet; two switches to "raise" are one.
TEST(AutotuneTest, TimeOutBeforeAWholeCycleIsNoOscillation) {
    const struct {
        const char* name;
        std::vector<double> values;
        Failure failure;
    } rows[] = {
        {"OneSwitch", {1, -1}, Failure::NoOscillation},
        {"OneWholeCycle", {-1, 1, -1, 1, -1}, Failure::TimedOut},
    };
    for (const auto& row : rows) {
        Tuner<double> tuner(0, 0, 1, 0.1);
        tuner.setTimeout(100);
        unsigned long t = 0;
        for (double value : row.values) {
            tuner.setInput(value, t);
            t += 10;
        }
        EXPECT_EQ(tuner.getState(), State::Running) << row.name;
        tuner.setInput(row.values.back(), 100);
        EXPECT_EQ(tuner.getFailure(), row.failure) << row.name;
    }
}

// Two cycles measured at a time, none discarded: a pair that disagrees is dropped, and the
// measurement starts over on the next pair, which finishes with its own figures alone. Each
// cycle rises to +a half a period after the switch to "raise" and falls to -a at its end, so
// its swing is a plus the larger of a and the previous cycle's a.
TEST(AutotuneTest, CyclesThatDisagreeStartTheMeasurementOver) {
    struct Cycle {
        unsigned long period;
        double a;
    };
    const struct {
        const char* name;
        std::vector<Cycle> cycles;
        double amplitude;
    } rows[] = {
        {"PeriodsDisagree", {{100, 1}, {200, 1}, {100, 1}, {100, 1}}, 1},
        {"SwingsDisagreeWhilePeriodsAgree", {{100, 1}, {100, 2}, {100, 2}, {100, 2}}, 2},
    };
    for (const auto& row : rows) {
        Tuner<double> tuner(0, 0, 1, 0.1);
        tuner.setCycles(2, 0);
        tuner.setInput(-1, 0);
        tuner.setInput(1, 50);
        unsigned long t = 100;
        tuner.setInput(-1, t);  // the first switch to "raise": cycles count from here
        for (const Cycle& c : row.cycles) {
            EXPECT_EQ(tuner.getState(), State::Running) << row.name << " at " << t;
            tuner.setInput(c.a, t + c.period / 2);
            t += c.period;
            tuner.setInput(-c.a, t);
        }
        EXPECT_EQ(tuner.getState(), State::Done) << row.name;
        EXPECT_EQ(tuner.getCycles(), 4u) << row.name;
        EXPECT_DOUBLE_EQ(tuner.getUltimatePeriod(), 0.1) << row.name;
        EXPECT_EQ(tuner.getAmplitude(), row.amplitude) << row.name;
    }
}

TEST(AutotuneTest, StartingAboveTheSetPointLowersFirst) {
    Tuner<double> tuner(10, 5, 2, 1);
    EXPECT_EQ(tuner.setInput(10, 0), 3);
}

TEST(AutotuneTest, CyclesWithoutTimeGiveNoResult) {
    Tuner<double> tuner(0, 0, 1, 0.1);
    tuner.setCycles(2, 0).setTimeout(100);
    for (int k = 0; k < 20; ++k) {
        tuner.setInput(k % 2 == 0 ? -1 : 1, 0);
    }
    EXPECT_EQ(tuner.getState(), State::Running);
    EXPECT_GE(tuner.getCycles(), 5u);
    tuner.setInput(-1, 100);
    EXPECT_EQ(tuner.getFailure(), Failure::TimedOut);
    EXPECT_EQ(tuner.getGains(Rule::Classic).ki, 0);
}

TEST(AutotuneTest, PeriodsSummingPastTheClocksRangeGiveNoResult) {
    // Two cycles of half the clock's range each: their sum wraps to zero.
    const unsigned long half = ~0UL / 2 + 1;
    Tuner<double> tuner(0, 0, 1, 0.1);
    tuner.setCycles(2, 0).setTimeout(~0UL);
    const struct {
        double value;
        unsigned long t;
    } samples[] = {{1, 0}, {-1, 0}, {1, half / 2}, {-1, half}, {1, half + half / 2}, {-1, 0}};
    for (const auto& s : samples) {
        tuner.setInput(s.value, s.t);
    }
    EXPECT_EQ(tuner.getState(), State::Running);
    EXPECT_EQ(tuner.getGains(Rule::Classic).ki, 0);
}

struct FailureRow {
    const char* name;
    double gain;  // of the first-order plant with dead time
    double step, hysteresis;
    unsigned cycles;
    double tolerance;
    unsigned long timeout;
    Failure failure;
};

void PrintTo(const FailureRow& row, std::ostream* os) {
    *os << row.name;
}

class Fails : public testing::TestWithParam<FailureRow> {};

TEST_P(Fails, WithItsReasonAndTheOutputAtTheBias) {
    const FailureRow& row = GetParam();
    Tuner<double> tuner(0, 0.25, row.step, row.hysteresis);
    tuner.setCycles(row.cycles, 1).setTolerance(row.tolerance).setTimeout(row.timeout);
    tuner = tune(tuner, Plant::firstOrder(row.gain, 5, 1, kDt));
    EXPECT_EQ(tuner.getState(), State::Failed);
    EXPECT_EQ(tuner.getFailure(), row.failure);
    EXPECT_EQ(tuner.getOutput(), 0.25);
    EXPECT_EQ(tuner.setInput(-100, 1 << 30), 0.25);
    EXPECT_EQ(tuner.getUltimateGain(), 0);
    EXPECT_EQ(tuner.getGains(Rule::Classic).kp, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Autotune, Fails,
    testing::Values(
        // The relay's swing of +-0.01 never gets the measurement past a hysteresis of 0.05.
        FailureRow{"PlantTooWeakToCrossTheHysteresis", 0.01, 1, 0.05, 3, 0.05, 60000,
                   Failure::NoOscillation},
        // Oscillating, but 20 s hold about five cycles, fewer than one discarded plus six.
        FailureRow{"TooFewCyclesBeforeTheTimeout", 2, 1, 0.05, 6, 0.05, 20000, Failure::TimedOut},
        // The exact cycle's period jitters by one sample; no spread at all is never met.
        FailureRow{"CyclesNeverAgree", 2, 1, 0.05, 3, 0, 200000, Failure::TimedOut},
        FailureRow{"ZeroStep", 2, 0, 0.05, 3, 0.05, 60000, Failure::InvalidSettings},
        FailureRow{"NegativeHysteresis", 2, 1, -0.05, 3, 0.05, 60000, Failure::InvalidSettings},
        FailureRow{"NoCyclesToMeasure", 2, 1, 0.05, 0, 0.05, 60000, Failure::InvalidSettings},
        FailureRow{"NaNTolerance", 2, 1, 0.05, 3, std::numeric_limits<double>::quiet_NaN(), 60000,
                   Failure::InvalidSettings}),
    [](const testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

TEST(AutotuneTest, NonFiniteMeasurementFails) {
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double value : bad) {
        Tuner<double> tuner(0, 1, 2, 0.1);
        tuner.setInput(-1, 0);
        EXPECT_EQ(tuner.setInput(value, 10), 1) << value;
        EXPECT_EQ(tuner.getFailure(), Failure::NonFinite) << value;
        EXPECT_EQ(tuner.setInput(-1, 20), 1) << "a failed experiment stays failed";
        tuner.restart();
        EXPECT_EQ(tuner.setInput(-1, 30), 3) << "restart runs it again";
    }
    Tuner<float> nan(std::numeric_limits<float>::quiet_NaN(), 1, 2, 0.1f);
    EXPECT_EQ(nan.setInput(0, 0), 1);
    EXPECT_EQ(nan.getFailure(), Tuner<float>::Failure::InvalidSettings);
}

TEST(AutotuneTest, SettersRestartTheExperiment) {
    Tuner<double> tuner = tune(Tuner<double>(0, 0, 1, 0.0525), integratingRow().plant);
    ASSERT_EQ(tuner.getState(), State::Done);
    EXPECT_EQ(tuner.setInput(-1, 0), 0) << "a finished experiment rests at the bias";
    Tuner<double>& same = tuner.setHysteresis(0.1);
    EXPECT_EQ(&same, &tuner);
    EXPECT_EQ(tuner.getState(), State::Running);
    EXPECT_EQ(tuner.getUltimateGain(), 0);
    EXPECT_EQ(tuner.getCycles(), 0u);
    EXPECT_EQ(tuner.setInput(-1, 0), 1);
}

// Each rule as its (kp, Ti, Td) in units of Ku and Tu: ki = kp / Ti, kd = kp Td.
struct RuleRow {
    const char* name;
    Rule rule;
    double kp, ti, td;  // td 0: no derivative
    double pWeight, dWeight;
};

void PrintTo(const RuleRow& row, std::ostream* os) {
    *os << row.name;
}

class Rules : public testing::TestWithParam<RuleRow> {};

TEST_P(Rules, GiveTheirCoefficients) {
    const RuleRow& row = GetParam();
    const Tuner<double> d = tune(Tuner<double>(0, 0, 1, 0.0525), integratingRow().plant);
    ASSERT_EQ(d.getState(), State::Done);
    const double ku = d.getUltimateGain();
    const double tu = d.getUltimatePeriod();
    const Tuner<double>::Gains g = d.getGains(row.rule);
    const double tol = 1e-12;
    EXPECT_NEAR(g.kp, row.kp * ku, tol);
    EXPECT_NEAR(g.ki, row.kp * ku / (row.ti * tu), tol);
    // The tabled derivative coefficients are rounded: 0.066 for 0.2 / 3.
    EXPECT_NEAR(g.kd, row.kp * ku * row.td * tu, 0.02 * row.kp * ku * row.td * tu);

    const Tuner<float> f = tune(Tuner<float>(0, 0, 1, 0.0525f), integratingRow().plant);
    const Tuner<float>::Gains gf = f.getGains(static_cast<Tuner<float>::Rule>(row.rule));
    EXPECT_NEAR(gf.kp, g.kp, 1e-4 * g.kp);
    EXPECT_NEAR(gf.ki, g.ki, 1e-4 * g.ki);
    EXPECT_NEAR(gf.kd, g.kd, 1e-4 * g.kd);
    EXPECT_EQ(g.pWeight, row.pWeight);
    EXPECT_EQ(g.dWeight, row.dWeight);
    EXPECT_EQ(gf.pWeight, static_cast<float>(row.pWeight));
    EXPECT_EQ(gf.dWeight, static_cast<float>(row.dWeight));
}

INSTANTIATE_TEST_SUITE_P(
    Autotune, Rules,
    testing::Values(RuleRow{"Classic", Rule::Classic, 0.6, 0.5, 0.125, 0.5, 1},
                    RuleRow{"ClassicPI", Rule::ClassicPI, 0.45, 1 / 1.2, 0, 0.5, 0},
                    RuleRow{"SomeOvershoot", Rule::SomeOvershoot, 0.33, 0.5, 1 / 3.0, 0.5, 1},
                    RuleRow{"NoOvershoot", Rule::NoOvershoot, 0.5, 1, 0, 0, 0}),
    [](const testing::TestParamInfo<RuleRow>& info) { return std::string(info.param.name); });

// The experiment the board programs run, pinned bit for bit; both plants end Done with the
// cycle their closed forms give.
TEST(AutotuneTest, BoardLoopTraceIsPinned) {
    closed_loop::TraceHash doubles;
    EXPECT_TRUE(autotune_loop::run<double>(doubles));
    EXPECT_EQ(doubles.value, autotune_loop::kDoubleTraceHash) << std::hex << doubles.value;
    closed_loop::TraceHash floats;
    EXPECT_TRUE(autotune_loop::run<float>(floats));
    EXPECT_EQ(floats.value, autotune_loop::kFloatTraceHash) << std::hex << floats.value;

    closed_loop::TraceHash ignore;
    const Tuner<double> lag = autotune_loop::run<double>(false, ignore);
    const PlantRow lagRow = firstOrderRow();
    EXPECT_NEAR(lag.getUltimatePeriod(), lagRow.exact.period, 0.02 * lagRow.exact.period);
    const Tuner<double> integrator = autotune_loop::run<double>(true, ignore);
    const PlantRow integratingPlant = integratingRow();
    EXPECT_NEAR(integrator.getUltimatePeriod(), integratingPlant.exact.period,
                0.01 * integratingPlant.exact.period);
}

}  // namespace
