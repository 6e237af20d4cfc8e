// Two boards in a network (testbench/network/) against the same two programs run alone: what
// keeping them in step and carrying their traffic costs. Each iteration runs both for 20 board
// seconds; the boards exchange about 100 serial bytes and 100 I2C reads of two bytes a board
// second (each 10 ms delay follows a read that takes 0.27 ms).
// The rows are timed by the wall clock, as the work is done in the boards' processes.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Network.h"
#include "board_rate.h"

namespace {

using norv::testbench::Network;
using norv::testbench::seconds;

const uint64_t kBoardTime = seconds(20);
// Per board second: the serial bytes and the I2C reads.
const int64_t kExchanged = 200;

void twoBoards(benchmark::State& state) {
    for (auto _ : state) {
        Network net;
        net.add("poller", NORV_POLLER).add("answerer", NORV_ANSWERER);
        net.wire("poller:Serial", "answerer:Serial").wire("poller:I2C", "answerer:I2C");
        if (net.run(kBoardTime) != 0 || net.board("poller").serial().text().size() < 1900) {
            state.SkipWithError(("the boards did not run: " + net.report()).c_str());
            return;
        }
    }
    reportBoardRate(state,
                    static_cast<int64_t>(state.iterations()) * kExchanged *
                        static_cast<int64_t>(kBoardTime / 1000000u),
                    kBoardTime);
    state.SetLabel("exchange");
}

int runAlone(const char* program) {
    std::string name = program;
    std::string virt = "--virtual";
    std::string millis = "--millis";
    std::string bound = std::to_string(kBoardTime / 1000u);
    std::vector<char*> argv{name.data(), virt.data(), millis.data(), bound.data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", 1, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    return failed != 0 || waitpid(pid, &status, 0) != pid ? -1 : status;
}

// The same programs one after the other, each on its own bench, unwired: the poller's reads
// go unanswered and the answerer hears nothing.
void alone(benchmark::State& state) {
    for (auto _ : state) {
        if (runAlone(NORV_POLLER) != 0 || runAlone(NORV_ANSWERER) != 0) {
            state.SkipWithError("the programs did not run");
            return;
        }
    }
    reportBoardRate(state,
                    static_cast<int64_t>(state.iterations()) * kExchanged *
                        static_cast<int64_t>(kBoardTime / 1000000u),
                    kBoardTime);
    state.SetLabel("exchange");
}

BENCHMARK(twoBoards)->Name("network_serial_i2c/two_boards")->UseRealTime();
BENCHMARK(alone)->Name("network_serial_i2c/alone")->UseRealTime();

}  // namespace
