// Every variant of the float controller on the loop the board libraries are compared on
// (controller_loop.h's SATURATING): the peers' features fed with time stamps and at a fixed
// period, every feature that loop can use, each in the run-time class and in a class built
// with just those features, PID<float> on the same measurements and the peers' step on plain
// values, its floor, fed both ways. Each feed is timed as a function of its own that is not
// inlined; built with NORV_INLINED_FEEDS (variants_inlined), written out in the window. Each
// variant's trace must be the host's. Prints the mean cost per step of each; exits with 0 only
// when every check passes.
#include "Controller.h"
#include "board.h"
#include "controller_loop.h"
#include "measure.h"
#include "report.h"
#include "steps.h"

namespace {

using controller_loop::Config;
using steps::Timing;

// One variant: the loop with its configuration on controller c, fed by feed; checks the trace
// and prints the cost. Returns the timing.
template <typename C, typename Feed>
Timing runVariant(const char* what, C& c, Config config, unsigned long long expected,
                  unsigned long window) {
    Feed feed;
    closed_loop::TraceHash hash;
    controller_loop::runOn<float>(c, config, feed, hash);
    report::check(hash.value == expected, what, "gives the host's trace");
    report::text("     ");
    report::text(steps::kFeedsName);
    steps::printCost(what, feed.timing, window);
    return feed.timing;
}

template <typename Feed, unsigned Features = norv::Feature::ALL>
Timing runController(const char* what, Config config, unsigned long long expected,
                     unsigned long window) {
    typedef norv::Controller<float, Features> C;
    C c(2.0f, 8.0f, 0.02f);
    controller_loop::configure(c, config);
    return runVariant<C, Feed>(what, c, config, expected, window);
}

}  // namespace

int main() {
    board::init();
    const unsigned long window = measure::emptyWindow();
    const Config peers = controller_loop::SATURATING;
    const Config full = controller_loop::SATURATING_FULL;
    const unsigned long long peersHash = controller_loop::kSaturatingFloatHash;
    const unsigned long long fullHash = controller_loop::kSaturatingFullFloatHash;

    const Timing stamped = runController<steps::TimedFeed<false> >(
        "Controller<float>, peers' features, setInput(y, t): ", peers, peersHash, window);
    const Timing periodic = runController<steps::TimedFeed<true> >(
        "Controller<float>, peers' features, setPeriod(10): ", peers, peersHash, window);
    runController<steps::TimedFeed<false> >(
        "Controller<float>, every feature, setInput(y, t): ", full, fullHash, window);
    runController<steps::TimedFeed<true> >(
        "Controller<float>, every feature, setPeriod(10): ", full, fullHash, window);

    // The classes built with just the loop's features.
    const unsigned peersBuilt = controller_loop::kPeersFeatures;
    const unsigned fullBuilt = controller_loop::kSaturatingFullFeatures;
    const Timing builtStamped = runController<steps::TimedFeed<false>, peersBuilt>(
        "Controller<float, PEERS>, setInput(y, t): ", peers, peersHash, window);
    const Timing builtPeriodic = runController<steps::TimedFeed<true>, peersBuilt>(
        "Controller<float, PEERS>, setPeriod(10): ", peers, peersHash, window);
    runController<steps::TimedFeed<false>, fullBuilt>(
        "Controller<float, its features>, every feature, setInput(y, t): ", full, fullHash, window);
    runController<steps::TimedFeed<true>, fullBuilt>(
        "Controller<float, its features>, every feature, setPeriod(10): ", full, fullHash, window);

    // PID<float> on the measurements of the peers' loop.
    steps::TimedFeed<false> feed;
    steps::PidAlongside<float> pid;
    norv::Controller<float> c(2.0f, 8.0f, 0.02f);
    controller_loop::configure(c, peers);
    controller_loop::runOn<float>(c, peers, feed, pid);
    report::text("     ");
    report::text(steps::kFeedsName);
    steps::printCost("PID<float> on the same measurements: ", pid.timing, window);

    steps::PlainPeers<float> plainStamped;
    const Timing floorStamped = runVariant<steps::PlainPeers<float>, steps::TimedFeed<false> >(
        "the plain step, setInput(y, t): ", plainStamped, peers, peersHash, window);
    steps::PlainPeers<float> plainPeriodic;
    const Timing floorPeriodic = runVariant<steps::PlainPeers<float>, steps::TimedFeed<true> >(
        "the plain step, setPeriod(10): ", plainPeriodic, peers, peersHash, window);
    report::text("     ");
    steps::printPercent("setInput(y, t) / plain step: ", stamped, floorStamped, window);
    report::text("     ");
    steps::printPercent("setPeriod(10) / plain step: ", periodic, floorPeriodic, window);
    report::text("     ");
    steps::printPercent("PEERS, setInput(y, t) / plain step: ", builtStamped, floorStamped, window);
    report::text("     ");
    steps::printPercent("PEERS, setPeriod(10) / plain step: ", builtPeriodic, floorPeriodic,
                        window);
    report::finish();
}
