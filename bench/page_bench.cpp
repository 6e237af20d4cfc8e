// What a circuit's displays cost the run's page: a sketch drives a display for ten board
// seconds (a fresh bench and circuit, the trace kept as --html keeps it), then the page's
// pictures are replayed from that trace on the circuit built again (replay), and written into
// a page (page: the replay and writePage). The run row is the reference: replay / run is what
// the page adds after the sketch has ended.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "Arduino.h"
#include "Bench.h"
#include "Wire.h"
#include "circuit/Circuit.h"
#include "page/CircuitPictures.h"
#include "page/Page.h"
#include "sketch_runs.h"

namespace {

using norv::benchruns::oledCommands;

using namespace norv::testbench;

const uint64_t kBoardTime = seconds(10);

std::string uno(const std::string& parts, const std::string& connections) {
    return "{ \"parts\": [ { \"type\": \"wokwi-arduino-uno\", \"id\": \"uno\" }, " + parts +
           " ], \"connections\": [ " + connections + " ] }";
}

// The parallel LCD library's four-bit writes: a counter shown every 100 ms.
const uint8_t kRs = 12, kE = 11, kData[4] = {5, 4, 3, 2};
void nibble(uint8_t v) {
    for (int i = 0; i < 4; ++i) {
        digitalWrite(kData[i], (v >> i) & 1);
    }
    digitalWrite(kE, HIGH);
    delayMicroseconds(1);
    digitalWrite(kE, LOW);
    delayMicroseconds(100);
}
void send(uint8_t v, bool data) {
    digitalWrite(kRs, data ? HIGH : LOW);
    nibble(v >> 4);
    nibble(v & 0x0F);
}
void lcdSetup() {
    for (uint8_t p : {kRs, kE, kData[0], kData[1], kData[2], kData[3]}) {
        pinMode(p, OUTPUT);
    }
    delay(50);
    for (uint8_t v : {3, 3, 3, 2}) {
        nibble(v);
        delay(5);
    }
    for (uint8_t c : {0x28, 0x0C, 0x01}) {
        send(c, false);
    }
    delay(2);
}
void lcdLoop() {
    send(0x80, false);
    const std::string text = "count " + std::to_string(millis() / 100);
    for (char c : text) {
        send(static_cast<uint8_t>(c), true);
    }
    delay(100);
}
const std::string kLcd =
    uno(R"({ "type": "wokwi-lcd1602", "id": "lcd" })",
        R"([ "lcd:RS", "uno:12", "" ], [ "lcd:E", "uno:11", "" ], [ "lcd:D4", "uno:5", "" ],
           [ "lcd:D5", "uno:4", "" ], [ "lcd:D6", "uno:3", "" ], [ "lcd:D7", "uno:2", "" ],
           [ "lcd:RW", "uno:GND.1", "" ])");

// The OLED refreshed whole at 400 kHz every 200 ms, a bar that grows, as the graphics
// library's display() sends it: 16 data bytes a transaction.
void oledSetup() {
    Wire.begin();
    Wire.setClock(400000);
    oledCommands({0xAE, 0x20, 0x00, 0xA1, 0xC8, 0xAF});
}
void oledLoop() {
    oledCommands({0x21, 0, 127, 0x22, 0, 7});
    const unsigned bar = static_cast<unsigned>(millis() / 200 % 128);
    for (unsigned at = 0; at < 1024; at += 16) {
        Wire.beginTransmission(0x3C);
        Wire.write(static_cast<uint8_t>(0x40));
        for (unsigned k = at; k < at + 16; ++k) {
            Wire.write(static_cast<uint8_t>(k % 128 < bar ? 0xFF : 0x00));
        }
        Wire.endTransmission();
    }
    delay(200);
}
const std::string kOled = uno(R"({ "type": "board-ssd1306", "id": "oled" })",
                              R"([ "oled:SDA", "uno:A4", "" ], [ "oled:SCL", "uno:A5", "" ])");

// The run, with its trace and end.
struct Run {
    Trace trace{0};
    uint64_t end = 0;
};
Run runSketch(const std::string& circuit, void (*setup)(), void (*loop)()) {
    auto bench = std::make_unique<Bench>();
    Run r;
    {
        Circuit c(*bench, circuit, "bench.json");
        bench->runSketch(setup, loop, kBoardTime);
        r.trace = bench->trace();
        r.end = bench->now();
    }
    return r;
}

enum class Stage { Run, Replay, Page };

void page(benchmark::State& state, const std::string& circuit, void (*setup)(), void (*loop)(),
          Stage stage) {
    const Run run = runSketch(circuit, setup, loop);
    size_t pictures = 0;
    for (auto _ : state) {
        if (stage == Stage::Run) {
            benchmark::DoNotOptimize(runSketch(circuit, setup, loop).end);
            continue;
        }
        CircuitReplay replay = replayCircuit(run.trace, circuit, "bench.json", run.end);
        pictures = replay.pictures.size();
        if (stage == Stage::Page) {
            PageOptions options;
            options.end = run.end;
            options.pictures = std::move(replay.pictures);
            std::ostringstream out;
            writePage(run.trace, out, options);
            benchmark::DoNotOptimize(out.tellp());
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("run");
    state.counters["entries"] = static_cast<double>(run.trace.entries().size());
    state.counters["pictures"] = static_cast<double>(pictures);
    state.counters["board_s_per_wall_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(kBoardTime) / 1e6,
        benchmark::Counter::kIsRate);
}

// A row per display: the page first, the run and the replay its references, so the table gives
// what the page costs against the run it shows.
BENCHMARK_CAPTURE(page, pin_lcd, kLcd, lcdSetup, lcdLoop, Stage::Page)
    ->Name("page_pin_lcd/page")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, pin_lcd_run, kLcd, lcdSetup, lcdLoop, Stage::Run)
    ->Name("page_pin_lcd/run")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, pin_lcd_replay, kLcd, lcdSetup, lcdLoop, Stage::Replay)
    ->Name("page_pin_lcd/replay")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, oled, kOled, oledSetup, oledLoop, Stage::Page)
    ->Name("page_oled/page")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, oled_run, kOled, oledSetup, oledLoop, Stage::Run)
    ->Name("page_oled/run")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, oled_replay, kOled, oledSetup, oledLoop, Stage::Replay)
    ->Name("page_oled/replay")
    ->Unit(benchmark::kMillisecond);

}  // namespace
