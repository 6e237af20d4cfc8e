/*
 * Runs several board programs as one network from a single command line. isNetwork tells whether
 * the arguments ask for this, and runNetwork then parses them, builds the network from a circuit
 * file or board by board, adds the wires and runs it to the time bound. Afterwards it prints each
 * board's output under its name, folds the boards' statuses into one exit status and writes the
 * merged trace and one trace per board.
 */
#include "Boards.h"

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Circuits.h"
#include "Export.h"
#include "Guard.h"
#include "Network.h"
#include "Options.h"
#include "Supervisor.h"

namespace norv {
namespace sketch {

namespace {

// "--name=value" or "--name value": the value, with `k` moved past it; null when arg is not
// the option.
const char* value(int argc, const char* const* argv, int& k, const char* name) {
    const size_t n = strlen(name);
    // A prefix match isn't enough: the character after the name must be '=' or the end, so
    // "--boards" is not taken for "--board".
    if (strncmp(argv[k], name, n) != 0) {
        return nullptr;
    }
    if (argv[k][n] == '=') {
        return argv[k] + n + 1;
    }
    if (argv[k][n] != 0) {
        return nullptr;
    }
    if (k + 1 >= argc || argv[k + 1] == nullptr) {
        throw std::invalid_argument(std::string(name) + " needs a value");
    }
    // Moving k here makes the caller's loop step over the value as well.
    return argv[++k];
}

// "A=B", split at the '=' that follows the first end's colon part.
std::pair<std::string, std::string> split(const std::string& text, const char* option) {
    // The first '=' splits, so later ones stay in the second half: "a=p=q" gives "a" and "p=q". An
    // empty half is refused.
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) {
        throw std::invalid_argument(std::string(option) + " \"" + text + "\": write " +
                                    (strcmp(option, "--wire") == 0 ? "END=END" : "NAME=PROGRAM"));
    }
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// Puts the board's name before the extension: "out/run.csv" and "a" give "out/run.a.csv". A dot
// that belongs to a directory doesn't count, so "out.d/run" becomes "out.d/run.a".
std::string boardTrace(const std::string& merged, const std::string& name) {
    const size_t dot = merged.rfind('.');
    const size_t slash = merged.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return merged + "." + name;
    }
    return merged.substr(0, dot) + "." + name + merged.substr(dot);
}

void printPrefixed(const std::string& name, const std::string& text, FILE* to) {
    // Empty text prints nothing, and a last line without a newline gets one, so the next board's
    // output starts on its own line.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        fprintf(to, "%s: %s\n", name.c_str(), line.c_str());
    }
}

// The options of a scenario, which runs on one board.
bool scenarioOption(const char* arg) {
    for (const char* name : {"--scenario", "--expect-text", "--fail-text", "--timeout"}) {
        const size_t n = strlen(name);
        if (strncmp(arg, name, n) == 0 && (arg[n] == 0 || arg[n] == '=')) {
            return true;
        }
    }
    return false;
}

}  // namespace

// One --board anywhere is enough, in either spelling.
bool isNetwork(int argc, const char* const* argv) {
    for (int k = 1; k < argc && argv[k] != nullptr; ++k) {
        if (strcmp(argv[k], "--board") == 0 || strncmp(argv[k], "--board=", 8) == 0) {
            return true;
        }
    }
    return false;
}

// Returns 2 when the arguments, the circuit or the trace file are refused before the run, or when
// a board ends with 2; 1 when the run throws or a trace can't be written; otherwise the run's
// status, unless a board's hang or circuit failure replaces it.
int runNetwork(int argc, const char* const* argv) {
    const char* program = argc > 0 ? argv[0] : "sketch";
    std::unique_ptr<testbench::Network> net;
    std::string trace;
    uint64_t until = 0;
    try {
        std::vector<std::pair<std::string, std::string>> wires;
        std::vector<std::string> common;
        // Where unrecognised arguments go: the common list until the first --board, then the list
        // of the latest board. It is set again after each emplace_back, which may move the lists.
        std::vector<std::string>* args = &common;
        std::vector<std::vector<std::string>> own;
        std::vector<std::pair<std::string, std::string>> boards;
        std::string circuit;
        bool bounded = false;
        for (int k = 1; k < argc && argv[k] != nullptr; ++k) {
            if (const char* v = value(argc, argv, k, "--board")) {
                boards.push_back(split(v, "--board"));
                own.emplace_back();
                args = &own.back();
            } else if (const char* w = value(argc, argv, k, "--wire")) {
                wires.push_back(split(w, "--wire"));
            } else if (const char* m = value(argc, argv, k, "--millis")) {
                std::optional<uint64_t> bound;
                std::string why;
                if (!parseUntil(m, bound, why)) {
                    throw std::invalid_argument(std::string("--millis \"") + m + "\": " + why);
                }
                until = *bound;
                bounded = true;
            } else if (const char* t = value(argc, argv, k, "--trace")) {
                trace = t;
            } else if (const char* c =
                           args == &common ? value(argc, argv, k, "--circuit") : nullptr) {
                // Taken only before the first --board; after one, --circuit goes to that board as
                // its own option.
                circuit = c;
            } else if (scenarioOption(argv[k])) {
                throw std::invalid_argument(
                    std::string(argv[k]) +
                    ": a scenario runs on one board; with several, check each board's output "
                    "from a test (CircuitNetwork, Network)");
            } else if (strcmp(argv[k], "--virtual") != 0) {
                // Arguments other than --virtual, which is dropped, are passed on unchanged and in
                // order.
                args->push_back(argv[k]);
            }
        }
        // A flag of its own, because until starts at 0 and can't show whether a bound was given.
        if (!bounded) {
            throw std::invalid_argument("boards run to a bound: give --millis T");
        }
        if (!trace.empty() && testbench::isVcdName(trace)) {
            throw std::invalid_argument("--trace " + trace + ": the boards' merged trace is CSV");
        }
        if (!circuit.empty()) {
            net = circuitNetwork(circuit, boards, own);
        } else {
            net = std::make_unique<testbench::Network>();
            for (size_t k = 0; k < boards.size(); ++k) {
                // boards and own grow together at each --board, so index k means the same board in
                // both.
                net->add(boards[k].first, boards[k].second, own[k]);
            }
        }
        for (const auto& w : wires) {
            net->wire(w.first, w.second);
        }
        net->common(common);
    } catch (const std::invalid_argument& e) {
        fprintf(stderr,
                "%s: %s\nusage: %s [--circuit FILE] --board NAME=PROGRAM [its options]... "
                "[--wire END=END]... --millis T [--trace FILE]\n",
                program, e.what(), program);
        return 2;
    } catch (const std::runtime_error& e) {
        fprintf(stderr, "%s: %s\n", program, e.what());  // a refused circuit file
        return 2;
    }
    std::ofstream merged;
    if (!trace.empty()) {
        // Opened before the run, so that a path that can't be written ends the command before any
        // board has run.
        merged.open(trace, std::ios::binary);
        if (!merged) {
            fprintf(stderr, "%s: cannot write %s\n", program, trace.c_str());
            return 2;
        }
    }
    int status = 0;
    try {
        status = net->run(until);
    } catch (const std::exception& e) {
        fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
    bool refused = false;
    for (const auto& b : net->boards()) {
        printPrefixed(b.name(), b.output(), stdout);
        // A hang outranks a circuit failure whatever the boards' order: once status is
        // kHangStatus, a later kCircuitFailed leaves it alone. Either replaces the status that run
        // returned.
        if (b.status() == testbench::kHangStatus) {
            status = testbench::kHangStatus;
        } else if (b.status() == kCircuitFailed && status != testbench::kHangStatus) {
            status = kCircuitFailed;  // it fought another board's pin, or its circuit failed
        }
        refused = refused || b.status() == 2;
    }
    // A board that refused its input (its circuit, its options) did not run at all.
    if (refused) {
        status = 2;
    }
    // Flushed before the report goes to stderr, so the boards' output comes first when both
    // streams share a terminal.
    fflush(stdout);
    fputs(net->report().c_str(), stderr);
    if (merged.is_open()) {
        net->writeTrace(merged);
        for (const auto& b : net->boards()) {
            // A failed board trace sets the status but doesn't end the loop, so the remaining
            // boards still get theirs.
            if (!testbench::writeTrace(b.trace(), boardTrace(trace, b.name()))) {
                fprintf(stderr, "%s: cannot write %s\n", program,
                        boardTrace(trace, b.name()).c_str());
                status = 1;
            }
        }
        // Buffered data may fail only when it is written out, so the flush has to come before the
        // stream's state is tested.
        merged.flush();
        if (!merged) {
            fprintf(stderr, "%s: cannot write %s\n", program, trace.c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace sketch
}  // namespace norv
