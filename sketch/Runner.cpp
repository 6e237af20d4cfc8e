#include "Runner.h"

#include <Arduino.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Bench.h"
#include "Boards.h"
#include "Circuits.h"
#include "ConsoleGuard.h"
#include "Export.h"
#include "InputFile.h"
#include "Link.h"
#include "Models.h"
#include "Network.h"
#include "Output.h"
#include "RunPage.h"
#include "SerialEvent.h"
#include "Supervisor.h"
#include "devices/CharacterLcd.h"
#include "devices/I2cEeprom.h"
#include "devices/TemperatureSensor.h"
#include "devices/ThermocoupleConverter.h"

namespace norv {
namespace sketch {

void run(const Options& options, Function setup, Function loop) {
    run(options, setup, loop, [](const std::function<void()>& pass) { pass(); });
}

void run(const Options& options, Function setup, Function loop, const Passes& passes) {
    passes(setup);
    for (unsigned long calls = 0;; ++calls) {
        if (options.loops && calls >= *options.loops) {
            return;
        }
        // millis() counts whole milliseconds: 1.5ms is reached at millis() 2.
        if (options.until && millis() >= *options.until / 1000 + (*options.until % 1000 != 0)) {
            return;
        }
        passes([loop] {
            loop();
            serialEvents();
        });
    }
}

namespace {

bool onBench(const Options& o) {
    return o.virtualTime || o.realTime || !o.trace.empty() || !o.html.empty() ||
           !o.screenshots.empty() || o.serialInput || !o.serialFile.empty() || o.terminal ||
           !o.inputs.empty() ||
           (o.pinLog != Options::PinLog::Unset && o.pinLog != Options::PinLog::Stdout) ||
           o.idleStep.has_value() || !o.circuit.empty() || o.hangLimit || o.watchdog;
}

std::string prefix(const char* program) {
    return std::string(program) + ": ";
}

// The watchdog's last act in a supervised run: standard output is flushed, and the supervisor
// is told that the run said itself how it ended.
void atHang() {
    testbench::output::note();
    ended(testbench::kHangStatus);
}

testbench::StubLines stubLines(const Options& o) {
    switch (o.pinLog) {
        case Options::PinLog::Stdout:
            return testbench::StubLines::Keep;
        case Options::PinLog::Stderr:
            return testbench::StubLines::Stderr;
        case Options::PinLog::Trace:
        case Options::PinLog::None:
            return testbench::StubLines::Drop;
        case Options::PinLog::Unset:
            break;
    }
    // A board prints nothing for a pin: on board time standard output carries Serial alone,
    // and the pins are in the trace. On the wall clock the lines stay, as without the bench.
    return o.virtualTime ? testbench::StubLines::Drop : testbench::StubLines::Keep;
}

void schedule(testbench::Bench& bench, const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
        switch (in.kind) {
            case Input::Level:
                bench.pin(in.pin).setAt(in.time, in.value);
                break;
            case Input::Analog:
                bench.pin(in.pin).setAnalogAt(in.time, in.value);
                break;
            case Input::Serial:
                bench.serial().feedAt(in.time, in.bytes);
                break;
            case Input::I2cDevice:
            case Input::SpiDevice:
            case Input::I2cReading:
            case Input::SpiReading:
                break;  // the devices, with their readings, are attached apart
        }
    }
}

// The bench of the run. It is made at start-up, before the program's constructors run (see
// startUp), so that they already see board time and the scripted inputs; a run without a
// start-up makes it late. Constant-initialized, so start-up can set it before this unit's own
// initialization.
std::unique_ptr<testbench::Bench> board;
// The board's place in a network of boards, when a network started the program (Network.h).
std::unique_ptr<testbench::network::Link> link;
// The --i2c models, which outlive the bench's use of them, and the LCDs among them by address,
// so that their displays are printed at the end. Made on first use, since start-up comes before
// this unit's initialization.
struct Devices {
    std::vector<std::unique_ptr<testbench::Device>> owned;
    std::vector<std::pair<uint8_t, const testbench::LcdBackpack*>> displays;
};
Devices& devices() {
    static Devices d;
    return d;
}

// The reading of a device at board time t: its value at attachment, then each step's from its
// time on (a later statement's at the same time wins).
std::function<double(uint64_t)> readingOf(const Input& device, const std::vector<Input>& inputs) {
    const Input::Kind kind =
        device.kind == Input::SpiDevice ? Input::SpiReading : Input::I2cReading;
    std::vector<std::pair<uint64_t, double>> steps;
    for (const Input& in : inputs) {
        if (in.kind == kind && in.pin == device.pin) {
            steps.emplace_back(in.time, in.reading);
        }
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return [initial = device.reading, steps](uint64_t t) {
        double value = initial;
        for (const auto& step : steps) {
            if (step.first > t) {
                break;
            }
            value = step.second;
        }
        return value;
    };
}

// The devices of the inputs, on their buses, with a word for a model away from its usual place.
void attachDevices(testbench::Bench& bench, const std::vector<Input>& inputs, const char* program) {
    for (const Input& d : inputs) {
        if (d.kind != Input::I2cDevice && d.kind != Input::SpiDevice) {
            continue;
        }
        std::unique_ptr<testbench::Device> device;
        if (d.model == "lcd" || d.model == "lcd20x4") {
            auto lcd = d.model == "lcd" ? std::make_unique<testbench::LcdBackpack>()
                                        : std::make_unique<testbench::LcdBackpack>(20, 4);
            devices().displays.emplace_back(d.pin, lcd.get());
            device = std::move(lcd);
        } else if (d.model == "eeprom") {
            device = std::make_unique<testbench::I2cEeprom>();
        } else if (d.model == "thermocouple") {
            device = std::make_unique<testbench::ThermocoupleConverter>(readingOf(d, inputs));
        } else {
            device = std::make_unique<testbench::TemperatureSensor>(readingOf(d, inputs));
        }
        if (d.kind == Input::SpiDevice) {
            bench.attachSpi(d.pin, *device);
        } else {
            bench.attachI2c(d.pin, *device);
            const Model* model = findModel(false, d.model);
            const std::string note = model != nullptr ? placeNote(*model, d.pin) : "";
            if (!note.empty()) {
                fprintf(stderr, "%s: %s\n", program, note.c_str());
            }
        }
        devices().owned.push_back(std::move(device));
    }
}

// The display of each LCD as the run left it, framed so that its blanks show.
void printDisplays(FILE* out) {
    if (out == nullptr) {
        return;
    }
    struct Noted {
        ~Noted() { testbench::output::note(); }
    } noted;
    for (const auto& d : devices().displays) {
        fprintf(out, "LCD at 0x%02X:\n", d.first);
        const std::string rows = d.second->lcd().framed();
        fwrite(rows.data(), 1, rows.size(), out);
    }
}

void release() {
    link.reset();
    releaseCircuit();
    board.reset();
    devices().displays.clear();
    devices().owned.clear();
}

testbench::Bench& makeBoard(const Options& options, const char* program) {
    if (!board) {
        board = std::make_unique<testbench::Bench>();
        // The trace is kept only when a file (the trace, the page) is to have it.
        if (sharedTrace() != nullptr) {
            board->setTraceStore(sharedTrace());
        } else {
            board->setTraceCapacity(
                options.trace.empty() && options.html.empty() ? 0 : options.traceLimit);
        }
        if (shared() != nullptr) {
            board->setBeacon(&shared()->beacon);
            shared()->onBench = 1;
        }
        board->setMessagePrefix(prefix(program));
        board->setTime(testbench::startTime());
        board->setStubLines(stubLines(options));
        board->serial().echo(true);
        board->setLineRate(options.lineRate);
        if (options.idleStep) {
            board->setIdleStep(*options.idleStep);
        }
        if (!options.virtualTime) {
            board->followRealTime();
        }
        schedule(*board, options.inputs);
        attachDevices(*board, options.inputs, program);
        link = testbench::network::Link::fromEnvironment(*board);
    }
    return *board;
}

// The run on the test bench: Serial's output goes to standard output as without it. Each call
// is guarded, so a sketch that hangs ends with the board time and its last board call. Every
// file is opened before setup() runs, so a bad name costs no run. A supervised run leaves the
// trace file to the supervisor, which writes it however the run ends.
int runOnBench(const Options& options, Function setup, Function loop, const char* program) {
    std::string input;
    if (!options.serialFile.empty()) {
        std::string why;
        if (!readInputFile(options.serialFile, input, why)) {
            fprintf(stderr, "%s: --serial-file: %s\n", program, why.c_str());
            release();
            return kRefused;
        }
    }
    const bool writesTrace = !options.trace.empty() && sharedTrace() == nullptr;
    std::ofstream trace;
    if (writesTrace) {
        trace.open(options.trace, std::ios::binary);
        if (!trace) {
            fprintf(stderr, "%s: cannot write %s\n", program, options.trace.c_str());
            release();
            return kRefused;
        }
    }
    // Standard output is what a serial monitor shows: the displays go elsewhere.
    std::unique_ptr<FILE, int (*)(FILE*)> display(nullptr, fclose);
    if (!options.display.empty()) {
        display.reset(fopen(options.display.c_str(), "wb"));
        if (!display) {
            fprintf(stderr, "%s: cannot write %s\n", program, options.display.c_str());
            release();
            return kRefused;
        }
    }
    if (!options.html.empty() && shared() == nullptr && !std::ofstream(options.html)) {
        fprintf(stderr, "%s: cannot write %s\n", program, options.html.c_str());
        release();
        return kRefused;
    }
    if (!options.screenshots.empty()) {
        std::error_code failed;
        std::filesystem::create_directories(options.screenshots, failed);
        if (!std::filesystem::is_directory(options.screenshots)) {
            fprintf(stderr, "%s: --screenshots: cannot make the folder %s\n", program,
                    options.screenshots.c_str());
            release();
            return kRefused;
        }
    }
    testbench::Bench& bench = makeBoard(options, program);
    if (link && !link->refusal().empty()) {
        fprintf(stderr, "%s: %s\n", program, link->refusal().c_str());
        release();
        return kRefused;
    }
    std::string refused;
    if (!loadCircuit(bench, options, refused)) {
        fprintf(stderr, "%s: %s\n", program, refused.c_str());
        release();
        return kRefused;
    }
    // A board of a network runs setup() only once every board has taken its inputs.
    if (link) {
        const std::string other = link->ready();
        if (!other.empty()) {
            fprintf(stderr,
                    "%s: board %s ended before setup() (it refused its input): no board "
                    "of the network runs\n",
                    program, other.c_str());
            release();
            return kRefused;
        }
    }
    // The supervisor writes the page, and replays the circuit's LCDs onto it too.
    if (shared() != nullptr) {
        for (const PageLcd& d : circuitLcds()) {
            if (shared()->lcdCount < 16) {
                shared()->lcds[shared()->lcdCount] = d;
                shared()->lcdCount = shared()->lcdCount + 1;
            }
        }
    }
    if (options.serialInput) {
        bench.serial().feed(*options.serialInput);
    }
    bench.serial().feed(input);
    if (options.terminal) {
        bench.serial().connectTerminal();
    }
    // On board time a pass may take the hang limit (an hour unless set); on the wall clock a
    // sketch may wait for a person as long as it likes, so only a limit given holds. The
    // watchdog watches both, and writes the trace so far when it ends the program.
    bench.setHangLimit(
        options.hangLimit.value_or(options.virtualTime ? testbench::kDefaultHangLimit : 0));
    if (options.watchdog) {
        bench.setWatchdogLimit(std::chrono::milliseconds((*options.watchdog + 999) / 1000));
    }
    const auto writeTrace = [&] {
        if (!writesTrace) {
            return true;
        }
        testbench::writeTrace(bench.trace(), testbench::isVcdName(options.trace), trace);
        trace.flush();
        return static_cast<bool>(trace);
    };
    bench.atWatchdog([&] {
        writeTrace();
        atHang();
    });
    auto call = [&](Function f) { bench.run(f); };
    int status = kNormalEnd;
    try {
        if (scenarioLoaded()) {
            status = runScenario(bench, setup, loop, program);
        } else {
            call(setup);
        }
        for (unsigned long calls = 0; !scenarioLoaded(); ++calls) {
            if (options.loops && calls >= *options.loops) {
                break;
            }
            if (options.until && bench.now() >= *options.until) {
                break;
            }
            const uint64_t before = bench.now();
            call(loop);
            call(serialEvents);
            // A pass that did not move the clock costs the idle step, so a bound in time comes.
            // cppcheck-suppress knownConditionTrueFalse ; loop() may move the clock
            if (options.virtualTime && bench.now() == before) {
                bench.advance(std::max<uint64_t>(bench.idleStep(), 1));
            }
        }
    } catch (const testbench::HangError& e) {
        fflush(stdout);
        fprintf(stderr, "%s: %s\n", program, e.what());
        status = testbench::kHangStatus;
    } catch (const testbench::StopRequest& e) {
        fflush(stdout);
        fprintf(stderr, "%s: stopped by signal %d (%s), at board time %s; last board call: %s\n",
                program, e.signal, strsignal(e.signal), testbench::formatTime(bench.now()).c_str(),
                bench.lastCall());
        status = kSignalBase + e.signal;
    } catch (const std::runtime_error& e) {
        // Parts that fight on a net, as a board would be damaged; any other error is the
        // sketch's own, and ends it as an uncaught exception does.
        if (!isContention(e)) {
            throw;
        }
        fflush(stdout);
        fprintf(stderr, "%s: %s\n", program, e.what());
        status = kCircuitFailed;
    }
    if (link) {
        link->leave();
    }
    fflush(stdout);
    printDisplays(display ? display.get() : stderr);
    fputs(circuitDisplays().c_str(), display ? display.get() : stderr);
    if (display && (fflush(display.get()) != 0 || ferror(display.get()) != 0)) {
        fprintf(stderr, "%s: cannot write %s\n", program, options.display.c_str());
        status = status == kNormalEnd ? kTraceFailed : status;
    }
    if (!writeTrace()) {
        fprintf(stderr, "%s: cannot write %s\n", program, options.trace.c_str());
        status = status == kNormalEnd ? kTraceFailed : status;
    }
    std::string failed;
    // A supervised run's page is the supervisor's to write, however the run ends. Otherwise it
    // is written once this bench is gone, as the page replays the circuit on a bench of its own.
    std::unique_ptr<testbench::Trace> pageTrace;
    const uint64_t pageEnd = bench.now();
    std::vector<PageLcd> pageLcds;
    if (!options.html.empty() && shared() == nullptr) {
        pageTrace = std::make_unique<testbench::Trace>(bench.trace());
        pageLcds = circuitLcds();
    }
    if (!options.screenshots.empty()) {
        std::vector<RunDisplay> shown;
        for (const auto& d : devices().displays) {
            shown.push_back({d.first, d.second});
        }
        if (!writeScreenshots(options.screenshots, shown, failed)) {
            fprintf(stderr, "%s: --screenshots: %s\n", program, failed.c_str());
            status = status == kNormalEnd ? kTraceFailed : status;
        }
    }
    const std::string report = bench.report() + (link ? link->report() : std::string());
    // Each line on its own names the program, as every other message does.
    for (size_t from = 0; from < report.size();) {
        const size_t end = std::min(report.find('\n', from), report.size());
        fprintf(stderr, "%s: %s\n", program, report.substr(from, end - from).c_str());
        from = end + 1;
    }
    release();
    if (pageTrace && !writeRunPage(*pageTrace, options, program, pageEnd, pageLcds, failed)) {
        fprintf(stderr, "%s: %s\n", program, failed.c_str());
        status = status == kNormalEnd ? kTraceFailed : status;
    }
    return status;
}

// The run on the console emulation, watched for a pass that makes no board call.
int runOnConsole(const Options& options, Function setup, Function loop, const char* program) {
    const std::chrono::milliseconds limit =
        options.watchdog ? std::chrono::milliseconds((*options.watchdog + 999) / 1000)
                         : testbench::kDefaultWatchdogLimit;
    ConsoleGuard guard(shared() != nullptr ? &shared()->beacon : nullptr, limit, prefix(program),
                       atHang);
    try {
        run(options, setup, loop, [&](const std::function<void()>& pass) { guard.pass(pass); });
    } catch (const testbench::StopRequest& e) {
        fflush(stdout);
        fprintf(stderr, "%s: stopped by signal %d (%s); last board call: %s\n", program, e.signal,
                strsignal(e.signal), guard.lastCall());
        return kSignalBase + e.signal;
    }
    return kNormalEnd;
}

}  // namespace

void startUp(int argc, const char* const* argv) {
    if (isNetwork(argc, argv)) {
        return;  // the boards are other processes
    }
    const Parsed parsed = parse(argc, argv);
    if (parsed.error.empty() && !parsed.options.help) {
        const char* program = argc > 0 ? argv[0] : "sketch";
        supervise(parsed.options, program);
        if (onBench(parsed.options)) {
            makeBoard(parsed.options, program);
        }
    }
}

int run(int argc, const char* const* argv, Function setup, Function loop) {
    const char* program = argc > 0 ? argv[0] : "sketch";
    if (isNetwork(argc, argv)) {
        return runNetwork(argc, argv);
    }
    const Parsed parsed = parse(argc, argv);
    int status = kNormalEnd;
    if (!parsed.error.empty()) {
        // The reason stays in sight: the whole usage text, grammar included, is a --help away.
        fprintf(stderr, "%s: %s\nusage: %s [options]; --help lists them and the script grammar\n",
                program, parsed.error.c_str(), program);
        status = kRefused;
    } else if (parsed.options.help) {
        fputs(usage(program).c_str(), stdout);
    } else if (onBench(parsed.options)) {
        status = runOnBench(parsed.options, setup, loop, program);
    } else {
        status = runOnConsole(parsed.options, setup, loop, program);
    }
    fflush(stdout);
    testbench::output::note();
    ended(status);
    return status;
}

}  // namespace sketch
}  // namespace norv
