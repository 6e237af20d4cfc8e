/*
 * Runs a test in a child process, a second copy of this same program, so that a crash there does
 * not take the parent down. The parent's run() hands the child two descriptors by number in
 * environment variables: a pipe for finished reports and a shared memory file for live progress.
 * In the child, channel() and progress() pick these up, watch() points the bench at the shared
 * memory and send() writes reports. After the child's end, run() decodes the pipe and describes
 * the progress, and Outcome::abnormal() judges the exit.
 */
#include "Isolation.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <new>

#include "Export.h"

// The program's image, from its first byte to the end of its data.
extern "C" const char __executable_start;  // NOLINT(bugprone-reserved-identifier)
// The linker defines both symbols. Their addresses matter, as bounds for describe(), not what is
// stored there.
extern "C" const char _end;                // NOLINT(bugprone-reserved-identifier)

namespace norv::testbench::isolation {

namespace {

const char kChannel[] = "NORV_SKETCH_TEST_CHANNEL";
const char kProgress[] = "NORV_SKETCH_TEST_PROGRESS";

// Progress in a memory file both processes map: the parent before it starts the child, the
// child from the descriptor it inherits.
Progress* mapProgress(int fd) {
    // MAP_SHARED makes the child's writes visible to the parent, even after a crash. The mapping
    // outlasts its descriptor, so callers close that once they have mapped it.
    void* p = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<Progress*>(p);
}

// The command line this process was started with.
std::vector<std::string> commandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> args;
    // Each argument ends in a zero byte, so "a\0b\0" gives "a" and "b", and an empty argument is
    // kept as an empty string.
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        start = end == std::string::npos ? all.size() : end + 1;
    }
    return args;
}

std::string executable() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    // readlink adds no terminating zero, so the length must come from n. An empty result tells
    // run() that the path could not be read.
    return n > 0 ? std::string(path.data(), static_cast<size_t>(n)) : std::string();
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

std::string Outcome::abnormal() const {
    if (!error.empty()) {
        return "the test's process could not be started: " + error;
    }
    bool failed = false;
    for (const Report& r : reports) {
        failed = failed || r.kind == Report::NonFatal || r.kind == Report::Fatal;
    }
    std::string how;
    if (WIFSIGNALED(status)) {
        how = "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
              strsignal(WTERMSIG(status)) + ")";
    } else if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        // An empty string means a normal end. Status 1 passes only along with a reported failure:
        // with none, something other than a reported check made the process fail, and that is
        // worth telling.
        if (ended && (code == 0 || (code == 1 && failed))) {
            return "";
        }
        how = "exited with status " + std::to_string(code);
    } else {
        how = "ended with wait status " + std::to_string(status);
    }
    // Where the board was matters when the test did not get to its end.
    return ended ? "the test's process " + how + " after the test had ended"
                 : "the test's process " + how + " before the test had ended" + where;
}

std::string encode(const Report& report) {
    return std::string(1, static_cast<char>(report.kind)) + " " + std::to_string(report.line) +
           " " + std::to_string(report.file.size()) + " " + std::to_string(report.message.size()) +
           "\n" + report.file + report.message;
}

// Stops at the first record that is cut short or malformed and keeps those before it, since a
// child can die halfway through a write.
std::vector<Report> decode(const std::string& bytes) {
    std::vector<Report> reports;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t eol = bytes.find('\n', at);
        if (eol == std::string::npos) {
            break;
        }
        char kind = 0;
        int line = 0;
        size_t fileSize = 0;
        size_t messageSize = 0;
        const std::string header = bytes.substr(at, eol - at);
        if (std::sscanf(header.c_str(), "%c %d %zu %zu", &kind, &line, &fileSize, &messageSize) !=
                4 ||
            bytes.size() - (eol + 1) < fileSize + messageSize) {
            break;
        }
        reports.push_back(Report{static_cast<Report::Kind>(kind), bytes.substr(eol + 1, fileSize),
                                 line, bytes.substr(eol + 1 + fileSize, messageSize)});
        at = eol + 1 + fileSize + messageSize;
    }
    return reports;
}

int channel() {
    // The variable is read once and the result kept, because it is removed right after. Removing
    // it and setting close-on-exec keep the channel from programs the test itself starts. -1
    // stands for no channel, and send() ignores it.
    static const int fd = [] {
        const char* value = std::getenv(kChannel);
        if (value == nullptr) {
            return -1;
        }
        const int n = std::atoi(value);
        unsetenv(kChannel);
        if (n < 0 || fcntl(n, F_SETFD, FD_CLOEXEC) != 0) {
            return -1;
        }
        return n;
    }();
    return fd;
}

// Call it from inside a handler: the bare throw below ends the program when no exception is
// current. A std::runtime_error("x") gives "std::runtime_error: x"; a type not derived from
// std::exception gives its name alone.
std::string describeException() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    std::string out = "unknown";
    if (type != nullptr) {
        int status = 0;
        char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        out = name != nullptr ? name : type->name();
        std::free(name);
    }
    try {
        // cppcheck-suppress rethrowNoCurrentException ; called from inside a handler
        throw;
    } catch (const std::exception& e) {
        out += std::string(": ") + e.what();
    } catch (...) {
    }
    return out;
}

void watch(Bench& bench, Progress& progress) {
    // The child's image may be loaded at another address than the parent's, so its start is
    // recorded for describe() to turn the call's pointer into an offset.
    progress.image = &__executable_start;
    progress.onBench = 1;
    bench.setBeacon(&progress.beacon);
    bench.serial().setTail(&progress.tail);
}

Progress* progress() {
    static Progress* const shared = []() -> Progress* {
        const char* value = std::getenv(kProgress);
        if (value == nullptr) {
            return nullptr;
        }
        const int fd = std::atoi(value);
        unsetenv(kProgress);
        Progress* p = fd >= 0 ? mapProgress(fd) : nullptr;
        if (fd >= 0) {
            close(fd);
        }
        return p;
    }();
    return shared;
}

std::string describe(const Progress& p) {
    if (p.onBench == 0) {
        return "";
    }
    std::string out = ", at board time " + formatTime(p.beacon.time) + "; last board call: ";
    // The name is a literal of this program, which the child shares; it is trusted only as far
    // as a short text goes. The child's pointers are numbers here (they point into its image,
    // not ours), so the offset is taken and bounded before a pointer of ours is made from it.
    const auto first = reinterpret_cast<uintptr_t>(&__executable_start);
    const auto end = reinterpret_cast<uintptr_t>(&_end);
    const auto offset =
        reinterpret_cast<uintptr_t>(p.beacon.call) - reinterpret_cast<uintptr_t>(p.image);
    const char* call =
        p.image != nullptr && offset < end - first ? &__executable_start + offset : nullptr;
    // memchr looks for the name's end within 64 bytes and within the image, so appending call
    // cannot run past either.
    out += call != nullptr &&
                   memchr(call, '\0', std::min<uintptr_t>(64, end - first - offset)) != nullptr
               ? call
               : "unknown";
    const uint64_t written = p.tail.written;
    const uint64_t size = sizeof p.tail.bytes;
    std::string last;
    // The tail is a ring, and written counts all bytes ever put in. With 4 slots and 6 bytes
    // written, k goes from 2 to 5 and reads slots 2, 3, 0, 1, oldest first.
    for (uint64_t k = written > size ? written - size : 0; k < written; ++k) {
        last.push_back(p.tail.bytes[k % size]);
    }
    // The last three lines, an unfinished one counted.
    size_t from = last.size();
    // Walks back to the third line end, not counting one at the very end: "a\nb\nc\nd\n" leaves
    // "b\nc\nd\n".
    for (int lines = 0; from > 0; --from) {
        if (last[from - 1] == '\n' && from != last.size() && ++lines == 3) {
            break;
        }
    }
    last = last.substr(from);
    out += written == 0 ? "; Serial printed nothing"
                        : "; Serial's last lines: \"" + escaped(last, false) + "\"";
    return out;
}

void send(int fd, const Report& report) {
    if (fd < 0) {
        return;
    }
    const std::string encoded = encode(report);
    // A pipe may take part of the data at a time, so the rest is sent in further rounds. On an
    // error other than EINTR the remainder is dropped.
    for (size_t done = 0; done < encoded.size();) {
        const ssize_t n = write(fd, encoded.data() + done, encoded.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

Outcome run(const std::vector<std::string>& flags) {
    Outcome outcome;
    std::vector<std::string> args = commandLine();
    const std::string program = executable();
    if (args.empty() || program.empty()) {
        outcome.error = "this program's command line cannot be read from /proc/self";
        return outcome;
    }
    // Its own flags (repeat, shuffle, output, filter) are the parent's business.
    std::vector<std::string> childArgs{args[0]};
    for (size_t i = 1; i < args.size(); ++i) {
        if (!startsWith(args[i], "--gtest_")) {
            childArgs.push_back(args[i]);
        }
    }
    childArgs.insert(childArgs.end(), flags.begin(), flags.end());

    int fds[2];
    if (pipe(fds) != 0) {
        outcome.error = std::string("pipe: ") + std::strerror(errno);
        return outcome;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // Nor do GoogleTest's variables reach the child: the flags above say all it is to do.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!startsWith(*e, "GTEST_") && !startsWith(*e, kChannel) && !startsWith(*e, kProgress)) {
            env.emplace_back(*e);
        }
    }
    env.push_back(std::string(kChannel) + "=" + std::to_string(fds[1]));
    // Progress: a memory file the child inherits (not closed on exec) and maps.
    const int progressFd = memfd_create("norv-sketch-test-progress", 0);
    Progress* shared = nullptr;
    // Progress is optional: if a step here fails, the test still runs and outcome.where stays
    // empty.
    if (progressFd >= 0 && ftruncate(progressFd, sizeof(Progress)) == 0 &&
        (shared = mapProgress(progressFd)) != nullptr) {
        // Sets the starting values before the child exists. The child only maps the memory and
        // does not construct it again.
        new (shared) Progress;
        env.push_back(std::string(kProgress) + "=" + std::to_string(progressFd));
    }

    std::vector<char*> argv;
    // The pointers lead into the strings of childArgs, which must stay unchanged until the spawn.
    argv.reserve(childArgs.size() + 1);
    for (std::string& a : childArgs) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    std::fflush(nullptr);  // what this process printed comes before what the child prints
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
    // The parent's own write end has to go, or the read loop below would not see the end of the
    // pipe after the child has exited.
    close(fds[1]);
    if (progressFd >= 0) {
        close(progressFd);
    }
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        if (shared != nullptr) {
            munmap(shared, sizeof(Progress));
        }
        close(fds[0]);
        outcome.error = program + ": " + std::strerror(spawned);
        return outcome;
    }
    std::string received;
    char buffer[4096];
    // Reading to the end comes before waitpid: a child with more to report than the pipe holds
    // would block in write while the parent waited for its exit.
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        received.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    while (waitpid(pid, &outcome.status, 0) < 0 && errno == EINTR) {
    }
    // The child has been waited for, so the progress no longer changes while it is read.
    if (shared != nullptr) {
        outcome.where = describe(*shared);
        munmap(shared, sizeof(Progress));
    }
    for (Report& r : decode(received)) {
        // The End record only marks that the test got to its end, and is not passed on as a
        // report.
        if (r.kind == Report::End) {
            outcome.ended = true;
        } else {
            outcome.reports.push_back(std::move(r));
        }
    }
    return outcome;
}

}  // namespace norv::testbench::isolation
