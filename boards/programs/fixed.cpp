// The fixed-point controller on the loop the board libraries are compared on (controller_loop.h's
// SATURATING, the peers' features), fed with time stamps and at a fixed period: its trace must
// be the host's, and each step is timed. A program of its own beside variants.cpp: the
// ATmega328P's flash holds its 64-bit routines beside the float controllers in neither.
#include "FixedController.h"
#include "board.h"
#include "controller_loop.h"
#include "fixed_loop.h"
#include "measure.h"
#include "report.h"
#include "steps.h"

namespace {

using steps::Timing;

volatile fixed_loop::Fixed fixedValue;
volatile unsigned long fixedTime;

fixed_loop::Fixed feedFixed(norv::FixedController& c, steps::Feeding<false>) {
    return c.setInput(fixedValue, fixedTime);
}
fixed_loop::Fixed feedFixed(norv::FixedController& c, steps::Feeding<true>) {
    return c.setInput(fixedValue);
}

// The fixed-point controller's step in the timed window, its measurement converted to Q16.16
// before it and its output back after it, as a program that reads its sensor in Q16.16 does.
template <bool Periodic>
struct TimedFixedFeed {
    Timing timing;
    TimedFixedFeed() : timing() {}
    float operator()(fixed_loop::Adapter<float>& a, float y, unsigned long t, const float*) {
        steps::begin(a.c, steps::Feeding<Periodic>());
        fixedValue = fixed_loop::toFixed(y);
        fixedTime = t;
        measure::opaque(a.c);
        fixed_loop::Fixed out = 0;
        timing.add(measure::timed([&] { out = feedFixed(a.c, steps::Feeding<Periodic>()); }),
                   t != controller_loop::kStepMs);
        return fixed_loop::fromFixed<float>(out);
    }
};

template <bool Periodic>
Timing runFixed(const char* what, unsigned long window) {
    fixed_loop::Adapter<float> a(controller_loop::SATURATING);
    TimedFixedFeed<Periodic> feed;
    closed_loop::TraceHash hash;
    controller_loop::runOn<float>(a, controller_loop::SATURATING, feed, hash);
    report::check(hash.value == fixed_loop::kSaturatingFloatHash, what, "gives the host's trace");
    report::text("     ");
    steps::printCost(what, feed.timing, window);
    return feed.timing;
}

}  // namespace

int main() {
    board::init();
    const unsigned long window = measure::emptyWindow();
    runFixed<false>("FixedController, peers' features, setInput(y, t): ", window);
    runFixed<true>("FixedController, peers' features, setPeriod(10): ", window);
    report::text("     sizeof FixedController ");
    report::dec(sizeof(norv::FixedController));
    report::text("\n");
    report::finish();
}
