// The closed-loop check: a PID<double> drives a simulated plant for 1000 steps of 10 ms, and
// the plant must settle at the set point.
#include <gtest/gtest.h>
#include <math.h>

#include "PID.h"

TEST(PID, Init) {
    double target = 30.0;
    unsigned long t = 0;
    norv::PID<double> pid(1.0, 0.5, 0.9);
    pid.setInput(0.0, t);

    // The plant integrates the controller's outputs against a constant pull.
    double g = 9.8;
    double ac = 0.0;
    double ds = 0.0;
    int inc = 10;
    pid.setTarget(target);
    for (int i = 0; i <= 999; i++) {
        t += inc;
        pid.setInput(ds, t);
        double result = pid.getOutput();
        ac = ac + result;
        ds = (inc / 1000.0) * (ac - g) + ds;
    }
    EXPECT_EQ(round(ds), target);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
