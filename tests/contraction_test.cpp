// Built with multiply-add contraction asked for and FMA instructions allowed, as a consumer
// tuning for its own machine would. The controller's target turns contraction back off for the
// header's code, so the trace keeps its bits; built without that target's flag, the headers'
// own switch must do the same. The control build forces contraction on for this unit alone, past
// the headers' switch, and must see the bits change, which shows the check can fail.
#include <gtest/gtest.h>

#include "closed_loop.h"

namespace {

TEST(Contraction, TraceKeepsItsBits) {
    if (!__builtin_cpu_supports("fma")) {
        GTEST_SKIP() << "this processor has no fused multiply-add";
    }
    closed_loop::TraceHash doubles;
    closed_loop::run<double>(doubles);
    closed_loop::TraceHash floats;
    closed_loop::run<float>(floats);
#ifdef NORV_CONTRACTION_CONTROL
    EXPECT_NE(doubles.value, closed_loop::kDoubleTraceHash);
    EXPECT_NE(floats.value, closed_loop::kFloatTraceHash);
#else
    EXPECT_EQ(doubles.value, closed_loop::kDoubleTraceHash);
    EXPECT_EQ(floats.value, closed_loop::kFloatTraceHash);
#endif
}

}  // namespace
