// One test of this program in a process of its own: the program is started again with a filter
// that names the test, and what the test reports comes back to the caller through a pipe.
// GoogleTest is not needed here; SketchTest.h joins this to it.
#ifndef NORV_TESTBENCH_ISOLATION_H
#define NORV_TESTBENCH_ISOLATION_H

#include <string>
#include <vector>

#include "Bench.h"

namespace norv::testbench::isolation {

// What the test's process shows of itself while it runs, in memory it shares with the program
// that started it, so that a process that dies still tells where: the latest board call and
// its board time, and what Serial printed last.
struct Progress {
    Beacon beacon;
    volatile int onBench = 0;
    // Where the child's image starts: the beacon's names are literals of the same program,
    // found in the parent at the same offset from its own.
    const char* volatile image = nullptr;
    SerialTail tail;
};
// In a program started by run(): reports to `progress` from now on.
void watch(Bench& bench, Progress& progress);

// One result of the test, as GoogleTest's test part results: a kind, where, and the message.
struct Report {
    enum Kind : char {
        Success = 'S',
        NonFatal = 'N',
        Fatal = 'F',
        Skip = 'K',
        End = 'E',  // the test ran to its end (its results follow no more)
    };
    Kind kind;
    std::string file;  // empty when unknown
    int line;
    std::string message;
};

// What became of the test's process.
struct Outcome {
    std::vector<Report> reports;
    bool ended = false;  // an End report came
    int status = 0;      // as waitpid gives it
    std::string error;   // why the process could not be started; empty when it was
    // Where the test's process was when it ended: board time, last board call, Serial's last
    // lines; empty when it had no bench.
    std::string where;
    // Empty when the process ended as a program whose test ran does (exit status 0, or 1 with a
    // failure reported); otherwise what happened to it, in a sentence.
    std::string abnormal() const;
};

// Runs this program again, as it was started less its --gtest_ flags, with `flags` added
// (--gtest_filter=Suite.Name among them), and collects the reports of its test. The child's
// standard output and error are this process's, so what it prints comes out in order.
Outcome run(const std::vector<std::string>& flags);

// In a program started by run(): the descriptor to report to, else -1. The first call takes the
// descriptor out of the environment, so that programs the test starts are no children of ours.
int channel();
// In a program started by run(): the shared Progress, else nullptr.
Progress* progress();
// Progress as a sentence's end: ", at board time T; last board call: C; Serial's last lines:
// "..."" (escaped), or empty when the process had no bench.
std::string describe(const Progress& p);
// Inside a catch: the exception's type and, for a std::exception, its what(): "int",
// "std::runtime_error: the sensor is gone".
std::string describeException();
// Sends one report down the channel (a no-op when fd < 0).
void send(int fd, const Report& report);

// The wire format, exposed for tests: a header line "<kind> <line> <file bytes> <message
// bytes>\n", then the file's and the message's bytes.
std::string encode(const Report& report);
// Decodes what arrived; a truncated last report (a process that died mid-write) is dropped.
std::vector<Report> decode(const std::string& bytes);

}  // namespace norv::testbench::isolation

#endif  // NORV_TESTBENCH_ISOLATION_H
