#include "Supervisor.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "Export.h"
#include "Isolation.h"
#include "RunPage.h"

// The program's image, from its first byte to the end of its data: the board calls' names are
// literals in it.
extern "C" const char __executable_start;  // NOLINT(bugprone-reserved-identifier)
extern "C" const char _end;                // NOLINT(bugprone-reserved-identifier)

namespace norv {
namespace sketch {

namespace {

Shared* sharedState = nullptr;
testbench::TraceStore* traceStore = nullptr;

// The supervisor's signals: the first one asks the child to stop; the alarm gives it up.
volatile sig_atomic_t caught = 0;
volatile sig_atomic_t alarmed = 0;
void onSignal(int signal) {
    if (caught == 0) {
        caught = signal;
    }
}
void onAlarm(int) {
    alarmed = 1;
}

// How long a child asked to stop may take to get to its next board call.
constexpr unsigned kStopGraceSeconds = 2;

void* mapShared(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// An uncaught exception: its type and what() go where the supervisor reads them, then the
// process aborts as it would have.
[[noreturn]] void onTerminate() {
    if (sharedState != nullptr && std::current_exception()) {
        std::string text;
        try {
            std::rethrow_exception(std::current_exception());
        } catch (...) {
            text = testbench::isolation::describeException();
        }
        snprintf(sharedState->uncaught, sizeof sharedState->uncaught, "%s", text.c_str());
    }
    abort();
}

// Registered before the program's own exit handlers, so it runs after them: whatever they
// printed is flushed, and nothing is left for the supervisor to write again.
void flushAtExit() {
    fflush(stdout);
    testbench::output::note();
}

// A board call's name, if the beacon still points into the program's image at a short text.
std::string callName(const char* call) {
    const char* first = &__executable_start;
    const char* last = &_end;
    if (call < first || call >= last) {
        return "unknown";
    }
    const void* nul = memchr(call, '\0', static_cast<size_t>(std::min<ptrdiff_t>(last - call, 64)));
    return nul != nullptr ? std::string(call) : std::string("unknown");
}

std::string signalName(int signal) {
    return std::to_string(signal) + " (" + strsignal(signal) + ")";
}

bool isCrash(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
           signal == SIGABRT || signal == SIGTRAP || signal == SIGSYS;
}

void writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t k = write(fd, data, n);
        if (k < 0 && errno == EINTR) {
            continue;
        }
        if (k <= 0) {
            return;
        }
        data += k;
        n -= static_cast<size_t>(k);
    }
}

// The parent's side: waits for the child, then finishes what it recorded.
[[noreturn]] void finish(pid_t child, Shared& s, testbench::TraceStore* store, size_t capacity,
                         std::ofstream* trace, const Options& options, const char* program) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    action.sa_handler = onAlarm;
    sigaction(SIGALRM, &action, nullptr);
    int status = 0;
    bool asked = false;
    bool killed = false;
    for (;;) {
        if (waitpid(child, &status, 0) == child) {
            break;
        }
        if (errno != EINTR) {
            status = 0;
            break;
        }
        if (caught != 0 && !asked) {
            s.beacon.stop = caught;
            asked = true;
            alarm(kStopGraceSeconds);
        } else if (alarmed != 0 && !killed) {
            kill(child, SIGKILL);
            killed = true;
        }
    }
    alarm(0);
    const size_t begin = s.pending.begin;
    const size_t end = s.pending.end;
    if (begin <= end && end <= sizeof s.output) {
        writeAll(STDOUT_FILENO, s.output + begin, end - begin);
    }
    int code = kRunnerFailed;
    std::string how;
    if (WIFEXITED(status) && s.ended != 0) {
        code = s.status;  // the run said itself how it ended
    } else if (WIFEXITED(status)) {
        code = kExited;
        how = "the sketch called exit(" + std::to_string(WEXITSTATUS(status)) + ")";
    } else if (WIFSIGNALED(status) && killed) {
        code = kSignalBase + caught;
        how = "stopped by signal " + signalName(caught) + "; the sketch made no board call for " +
              std::to_string(kStopGraceSeconds) + " s after it, so its process was killed";
    } else if (WIFSIGNALED(status) && isCrash(WTERMSIG(status))) {
        code = kCrashed;
        how = "the sketch crashed: signal " + signalName(WTERMSIG(status));
        if (s.uncaught[0] != '\0') {
            s.uncaught[sizeof s.uncaught - 1] = '\0';
            how += std::string(", from an uncaught exception ") + s.uncaught;
        }
    } else if (WIFSIGNALED(status)) {
        code = kSignalBase + WTERMSIG(status);
        how = "the sketch's process was killed by signal " + signalName(WTERMSIG(status));
    }
    if (!how.empty()) {
        if (s.onBench != 0) {
            how += ", at board time " + testbench::formatTime(s.beacon.time);
        }
        how += "; last board call: " + callName(s.beacon.call);
        fprintf(stderr, "%s: %s\n", program, how.c_str());
    }
    if (store != nullptr) {
        store->capacity = capacity;  // the child's word for it is not trusted
    }
    testbench::Trace recorded(0);
    if (store != nullptr) {
        recorded.useStore(store);
    }
    if (trace != nullptr) {
        testbench::writeTrace(recorded, testbench::isVcdName(options.trace), *trace);
        trace->close();
        if (trace->fail()) {
            fprintf(stderr, "%s: cannot write %s\n", program, options.trace.c_str());
            code = code == kNormalEnd ? kTraceFailed : code;
        }
    }
    if (!options.html.empty()) {
        std::string error;
        std::vector<PageLcd> lcds;
        const int count = s.lcdCount;
        for (int i = 0; i < count && i < 16; ++i) {
            lcds.push_back(s.lcds[i]);
        }
        if (!writeRunPage(recorded, options, program, s.onBench != 0 ? s.beacon.time : 0, lcds,
                          error)) {
            fprintf(stderr, "%s: %s\n", program, error.c_str());
            code = code == kNormalEnd ? kTraceFailed : code;
        }
    }
    fflush(stderr);
    _exit(code);
}

}  // namespace

Shared* shared() {
    return sharedState;
}

testbench::TraceStore* sharedTrace() {
    return traceStore;
}

void ended(int status) {
    if (sharedState != nullptr) {
        sharedState->status = status;
        sharedState->ended = 1;
    }
}

void supervise(const Options& options, const char* program) {
    std::unique_ptr<std::ofstream> trace;
    if (!options.trace.empty()) {
        trace = std::make_unique<std::ofstream>(options.trace, std::ios::binary);
        if (!*trace) {
            return;
        }
    }
    // A page that cannot be written is refused by the run itself, before setup().
    if (!options.html.empty() && !std::ofstream(options.html)) {
        return;
    }
    void* page = mapShared(sizeof(Shared));
    if (page == nullptr) {
        return;
    }
    Shared* s = new (page) Shared;
    testbench::TraceStore* store = nullptr;
    const size_t capacity = options.trace.empty() && options.html.empty() ? 0 : options.traceLimit;
    if (capacity > 0) {
        store =
            static_cast<testbench::TraceStore*>(mapShared(testbench::TraceStore::bytes(capacity)));
        if (store == nullptr) {
            munmap(page, sizeof(Shared));
            return;
        }
        store->capacity = capacity;
    }
    fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        return;
    }
    if (child > 0) {
        finish(child, *s, store, capacity, trace.get(), options, program);
    }
    // The child: it ends when the supervisor does, and leaves the signals to it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(kRunnerFailed);
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::signal(signal, SIG_IGN);
    }
    sharedState = s;
    traceStore = store;
    testbench::output::track(s->output, sizeof s->output, &s->pending);
    std::set_terminate(onTerminate);
    atexit(flushAtExit);
}

}  // namespace sketch
}  // namespace norv
