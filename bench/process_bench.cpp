// What a process per sketch test costs: the program of a hundred sketch tests
// (hundred_sketch_tests.cpp) run as it runs them, each test in a process of its own, against the
// same program running them all in one process. Per test, by the wall clock: the work is done
// in the processes it starts.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <string>
#include <vector>

namespace {

constexpr int kTests = 100;

// Runs the program to its end, its output discarded; says whether all its tests passed.
bool runProgram(bool oneProcess) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    if (oneProcess) {
        env.emplace_back("NORV_SKETCH_TEST_ONE_PROCESS=1");
    }
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string program = NORV_HUNDRED_SKETCH_TESTS;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void sketchTests(benchmark::State& state, bool oneProcess) {
    for (auto _ : state) {
        if (!runProgram(oneProcess)) {
            state.SkipWithError("the program of a hundred sketch tests failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kTests);
    state.SetLabel("test");
}

void ownProcess(benchmark::State& state) {
    sketchTests(state, false);
}
void oneProcess(benchmark::State& state) {
    sketchTests(state, true);
}

}  // namespace

BENCHMARK(ownProcess)
    ->Name("sketch_tests_100/own_process")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(oneProcess)
    ->Name("sketch_tests_100/one_process")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
