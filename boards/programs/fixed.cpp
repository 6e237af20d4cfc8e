// The fixed-point controller on the loop the board libraries are compared on (fixed_loop.h's
// SATURATING, the peers' features, on a plant in the same integers), fed with time stamps and
// at a fixed period: its trace must be the host's, and each step is timed. A program of its
// own beside variants.cpp, so that each fits the ATmega328P's flash.
#include "FixedController.h"
#include "board.h"
#include "closed_loop.h"
#include "controller_loop.h"
#include "fixed_loop.h"
#include "measure.h"
#include "report.h"
#include "steps.h"

namespace {

using fixed_loop::F;
using fixed_loop::Q;
using steps::Timing;

volatile Q fixedValue;
volatile unsigned long fixedTime;

Q feedFixed(F& c, steps::Feeding<false>) {
    return c.setInput(fixedValue, fixedTime);
}
Q feedFixed(F& c, steps::Feeding<true>) {
    return c.setInput(fixedValue);
}

// The step in a timed window, its measurement and time through volatile variables.
template <bool Periodic>
struct TimedFixedFeed {
    Timing timing;
    TimedFixedFeed() : timing() {}
    Q operator()(F& c, Q y, unsigned long t, const Q*) {
        steps::begin(c, steps::Feeding<Periodic>());
        fixedValue = y;
        fixedTime = t;
        measure::opaque(c);
        Q out = 0;
        timing.add(measure::timed([&] { out = feedFixed(c, steps::Feeding<Periodic>()); }),
                   t != controller_loop::kStepMs);
        return out;
    }
};

template <bool Periodic>
void runFixed(const char* what, unsigned long window) {
    F c = fixed_loop::make(controller_loop::SATURATING);
    TimedFixedFeed<Periodic> feed;
    closed_loop::TraceHash hash;
    fixed_loop::runOn(c, controller_loop::SATURATING, feed, hash);
    report::check(hash.value == fixed_loop::kPeersHash, what, "gives the host's trace");
    report::text("     ");
    steps::printCost(what, feed.timing, window);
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
