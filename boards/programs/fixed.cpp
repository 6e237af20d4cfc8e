// The fixed-point controller on a board: the loop the board libraries are compared on
// (controller_loop.h's SATURATING) and the one with every feature it can use, all in Q16.16
// (fixed_loop.h), each trace the host's; its saturating arithmetic on a table of cases; the cost of
// a step fed with time stamps and at a fixed period, against Controller<float>'s on the same loop.
// Each feed is timed as a function of its own that is not inlined; built with NORV_INLINED_FEEDS
// (fixed_inlined), written out in the window. Prints what it finds; exits with 0 only when every
// check passes.
#include "Controller.h"
#include "FixedController.h"
#include "board.h"
#include "fixed_arithmetic.h"
#include "fixed_loop.h"
#include "measure.h"
#include "report.h"
#include "steps.h"

namespace {

using controller_loop::Config;
using steps::Timing;

template <typename Feed>
Timing runFixed(const char* what, Config config, unsigned long long expected,
                unsigned long window) {
    norv::FixedController c = fixed_loop::make(config);
    Feed feed;
    closed_loop::TraceHash hash;
    fixed_loop::runOn(c, config, feed, hash);
    report::check(hash.value == expected, what, "gives the host's trace");
    report::text("     ");
    report::text(steps::kFeedsName);
    steps::printCost(what, feed.timing, window);
    return feed.timing;
}

template <typename Feed>
Timing runFloat(const char* what, unsigned long window) {
    norv::Controller<float> c(2.0f, 8.0f, 0.02f);
    controller_loop::configure(c, controller_loop::SATURATING);
    Feed feed;
    closed_loop::TraceHash hash;
    controller_loop::runOn<float>(c, controller_loop::SATURATING, feed, hash);
    report::check(hash.value == controller_loop::kSaturatingFloatHash, what,
                  "gives the host's trace");
    report::text("     ");
    report::text(steps::kFeedsName);
    steps::printCost(what, feed.timing, window);
    return feed.timing;
}

// The saturating sums, differences and products, each the host's result.
void checkArithmetic() {
    typedef norv::FixedController F;
    for (const fixed_arithmetic::Case& c : fixed_arithmetic::kCases) {
        report::check(F::add(c.a, c.b) == c.sum && F::sub(c.a, c.b) == c.difference &&
                          F::mul(c.a, c.b) == c.product,
                      c.name, "gives the host's sum, difference and product");
    }
    report::trace("sums and products of many operands",
                  fixed_arithmetic::sweepHash(fixed_arithmetic::kSweepCount),
                  fixed_arithmetic::kSweepHash);
}

}  // namespace

int main() {
    board::init();
    checkArithmetic();
    const unsigned long window = measure::emptyWindow();
    const Config peers = controller_loop::SATURATING;
    const Config full = controller_loop::SATURATING_FULL;

    const Timing stamped = runFixed<steps::TimedFeed<false> >(
        "FixedController, peers' features, setInput(y, t): ", peers, fixed_loop::kPeersHash,
        window);
    const Timing periodic = runFixed<steps::TimedFeed<true> >(
        "FixedController, peers' features, setPeriod(10): ", peers, fixed_loop::kPeersHash, window);
    runFixed<steps::TimedFeed<false> >("FixedController, every feature, setInput(y, t): ", full,
                                       fixed_loop::kFullHash, window);
    runFixed<steps::TimedFeed<true> >("FixedController, every feature, setPeriod(10): ", full,
                                      fixed_loop::kFullHash, window);

    const Timing floatStamped = runFloat<steps::TimedFeed<false> >(
        "Controller<float>, peers' features, setInput(y, t): ", window);
    const Timing floatPeriodic = runFloat<steps::TimedFeed<true> >(
        "Controller<float>, peers' features, setPeriod(10): ", window);
    steps::printPercent("     fixed / float, setInput(y, t): ", stamped, floatStamped, window);
    steps::printPercent("     fixed / float, setPeriod(10): ", periodic, floatPeriodic, window);
    report::text("     sizeof FixedController ");
    report::dec(sizeof(norv::FixedController));
    report::text("\n");
    report::finish();
}
