// GoogleTest support for tests of a sketch: SKETCH_TEST is TEST_F on a fresh bench in a fresh
// process, so the sketch's globals and statics start as the program starts in every test, in
// any order and any number of repeats. norv_add_sketch_test builds such a program.
//
//     SKETCH_TEST(Blink, TogglesTheLed) {           // a test of suite Blink
//         bench.runSketch(setup, loop, ms(2500));
//         EXPECT_EQ(bench.pin(LED_BUILTIN).history().size(), 3u);
//     }
//     SKETCH_TEST_F(MyFixture, Name) { ... }        // MyFixture derives from SketchTest
//
// The program runs each such test by starting itself again with a filter that names it; the
// test's results come back and are reported as its own, its output comes out where it would.
// NORV_SKETCH_TEST_ONE_PROCESS=1 in the environment runs them all in the one process instead
// (for a debugger). Tests of the bench alone may stay TEST_F on BenchTest, in one process.
#ifndef NORV_TESTBENCH_SKETCHTEST_H
#define NORV_TESTBENCH_SKETCHTEST_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchTest.h"
#include "Isolation.h"

// The sketch under test.
void setup();
void loop();

namespace norv::testbench {

namespace detail {

// Set while SKETCH_TEST constructs its test, so that the fixture can tell TEST_F from it.
inline bool& constructingSketchTest() {
    static bool on = false;
    return on;
}

inline bool oneProcess() {
    const char* v = std::getenv("NORV_SKETCH_TEST_ONE_PROCESS");
    return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

// In a program started for one test: sends the test's results to the program that started it,
// and prints none of GoogleTest's own lines (that program prints them).
class Forwarder : public testing::EmptyTestEventListener {
  public:
    explicit Forwarder(int fd) : fd_(fd) {}
    void OnTestPartResult(const testing::TestPartResult& r) override {
        using isolation::Report;
        const Report::Kind kind = r.skipped()             ? Report::Skip
                                  : r.fatally_failed()    ? Report::Fatal
                                  : r.nonfatally_failed() ? Report::NonFatal
                                                          : Report::Success;
        isolation::send(fd_, Report{kind, r.file_name() != nullptr ? r.file_name() : "",
                                    r.line_number(), r.message()});
    }
    void OnTestEnd(const testing::TestInfo&) override {
        isolation::send(fd_, isolation::Report{isolation::Report::End, "", 0, ""});
    }

  private:
    int fd_;
};

inline bool becomeChild() {
    const int fd = isolation::channel();
    if (fd < 0) {
        return false;
    }
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new Forwarder(fd));
    return true;
}
// Decided before main, so that not even the child's first lines are printed.
inline const bool isChild = becomeChild();

// What the program runs for a sketch test: the test itself, in a process of its own.
class InOwnProcess : public testing::Test {
  public:
    InOwnProcess(std::string name, const char* file, int line)
        : name_(std::move(name)), file_(file), line_(line) {}

  private:
    void TestBody() override {
        std::vector<std::string> flags{"--gtest_filter=" + name_, "--gtest_also_run_disabled_tests",
                                       "--gtest_color=" + std::string(GTEST_FLAG_GET(color))};
        if (GTEST_FLAG_GET(break_on_failure)) {
            flags.emplace_back("--gtest_break_on_failure");
        }
        if (!GTEST_FLAG_GET(catch_exceptions)) {
            flags.emplace_back("--gtest_catch_exceptions=0");
        }
        // The test's process writes no XML result of its own, but its pictures go beside ours.
        const std::string pictures = picturesFolder(GTEST_FLAG_GET(output));
        if (!pictures.empty()) {
            setenv("NORV_TEST_PICTURES", pictures.c_str(), 1);
        }
        const isolation::Outcome outcome = isolation::run(flags);
        for (const isolation::Report& r : outcome.reports) {
            using Type = testing::TestPartResult::Type;
            const Type type = r.kind == isolation::Report::Fatal      ? Type::kFatalFailure
                              : r.kind == isolation::Report::NonFatal ? Type::kNonFatalFailure
                              : r.kind == isolation::Report::Skip     ? Type::kSkip
                                                                      : Type::kSuccess;
            GTEST_MESSAGE_AT_(r.file.empty() ? nullptr : r.file.c_str(), r.line, r.message.c_str(),
                              type);
        }
        const std::string abnormal = outcome.abnormal();
        if (!abnormal.empty()) {
            GTEST_MESSAGE_AT_(file_, line_, abnormal.c_str(),
                              testing::TestPartResult::kFatalFailure);
        }
    }

    std::string name_;
    const char* file_;
    int line_;
};

// Runs a test's body; an exception that leaves it fails the test with its type and what(),
// and with where the board was (GoogleTest itself would name neither for a `throw 42`). With
// --gtest_catch_exceptions=0 it goes on, as GoogleTest leaves it to go.
template <class F>
void nameWhatEscapes(F&& body) {
    try {
        body();
    } catch (...) {
        if (!GTEST_FLAG_GET(catch_exceptions)) {
            throw;
        }
        const isolation::Progress* p = isolation::progress();
        const std::string message =
            "the test body let an exception out: " + isolation::describeException() +
            (p != nullptr ? isolation::describe(*p) : std::string());
        GTEST_MESSAGE_AT_(nullptr, -1, message.c_str(), testing::TestPartResult::kFatalFailure);
    }
}

template <class T>
bool registerSketchTest(const char* suite, const char* name, const char* file, int line) {
    const std::string full = std::string(suite) + "." + name;
    testing::RegisterTest(suite, name, nullptr, nullptr, file, line, [=]() -> testing::Test* {
        if (isChild || oneProcess()) {
            constructingSketchTest() = true;
            return new T;
        }
        return new InOwnProcess(full, file, line);
    });
    return true;
}

}  // namespace detail

// The fixture of SKETCH_TEST: a fresh bench, as BenchTest gives, and a fresh sketch.
class SketchTest : public BenchTest {
  protected:
    SketchTest() {
        if (!detail::constructingSketchTest()) {
            GTEST_MESSAGE_AT_(__FILE__, __LINE__,
                              "this test of a sketch is a TEST_F, which runs in the program's "
                              "own process, where the sketch's globals keep what the tests "
                              "before left in them: write it as SKETCH_TEST_F (SKETCH_TEST for "
                              "the SketchTest fixture itself)",
                              testing::TestPartResult::kFatalFailure);
        }
        detail::constructingSketchTest() = false;
        if (isolation::Progress* p = isolation::progress()) {
            isolation::watch(bench, *p);
        }
    }
};

}  // namespace norv::testbench

// NOLINTBEGIN(bugprone-macro-parentheses): a base class takes no parentheses
#define NORV_SKETCH_TEST_(suite, name, fixture)                                     \
    class suite##_##name##_SketchTest : public fixture {                            \
        void TestBody() override {                                                  \
            ::norv::testbench::detail::nameWhatEscapes([this] { Body(); });         \
        }                                                                           \
        void Body();                                                                \
    };                                                                              \
    [[maybe_unused]] static const bool suite##_##name##_SketchTest_registered =     \
        ::norv::testbench::detail::registerSketchTest<suite##_##name##_SketchTest>( \
            #suite, #name, __FILE__, __LINE__);                                     \
    void suite##_##name##_SketchTest::Body()
// NOLINTEND(bugprone-macro-parentheses)

// A test of the sketch, in suite `suite`, on the SketchTest fixture.
#define SKETCH_TEST(suite, name) NORV_SKETCH_TEST_(suite, name, ::norv::testbench::SketchTest)
// A test of the sketch on a fixture of the test's own, derived from SketchTest.
#define SKETCH_TEST_F(fixture, name) NORV_SKETCH_TEST_(fixture, name, fixture)

#endif  // NORV_TESTBENCH_SKETCHTEST_H
