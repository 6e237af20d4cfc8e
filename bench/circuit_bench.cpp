// Circuits on the bench, a row per kind of part: a sketch drives the part through a circuit
// file for ten board seconds an iteration (a fresh bench and circuit each), against the same
// sketch on the bare bench with the part's behaviour scripted on its pins or its model attached
// directly (the reference), so the ratio is what the nets and the part cost. The figure held
// against its goal is board seconds per wall second.
#include <benchmark/benchmark.h>

#include <string>

#include "Arduino.h"
#include "Wire.h"
#include "devices/CharacterLcd.h"
#include "parts/CharacterDisplays.h"
#include "parts/Indicators.h"
#include "parts/Sensors.h"
#include "parts/Switches.h"
#include "sketch_runs.h"

// The thermostat example's sketch, built into this program under other names.
void thermostatSetup();
void thermostatLoop();

namespace {

using namespace norv::testbench;
using namespace norv::benchruns;

// A button on pin 2 mirrored on an LED on 13 through a resistor, polled every millisecond; the
// button is pressed and released every 100 ms (bouncing).
void buttonSetup() {
    pinMode(2, INPUT_PULLUP);
    pinMode(13, OUTPUT);
}
void buttonLoop() {
    ++passes;
    digitalWrite(13, digitalRead(2) == LOW ? HIGH : LOW);
    delay(1);
}
const std::string kButton = uno(
    R"({ "type": "wokwi-pushbutton", "id": "b" }, { "type": "wokwi-led", "id": "l" },
       { "type": "wokwi-resistor", "id": "r", "attrs": { "value": "220" } })",
    R"(["b:1.l", "uno:2", ""], ["b:2.l", "uno:GND.1", ""], ["uno:13", "r:1", ""],
       ["r:2", "l:A", ""], ["l:C", "uno:GND.2", ""])");

void pressEvery100ms(Bench& bench, Pushbutton* button) {
    for (uint64_t t = ms(50); t < kBoardTime; t += ms(100)) {
        bench.at(t, [&bench, button] {
            if (button != nullptr) {
                button->press();
            } else {
                bench.pin(2).set(LOW);
            }
        });
        bench.at(t + ms(50), [&bench, button] {
            if (button != nullptr) {
                button->release();
            } else {
                bench.pin(2).set(HIGH);
            }
        });
    }
}

void buttonCircuit(benchmark::State& state) {
    runCircuit(
        state, kButton, "button.json", buttonSetup, buttonLoop,
        [](Bench& bench, Circuit& c) { pressEvery100ms(bench, &c.part<Pushbutton>("b")); },
        [](Bench& bench, const Circuit&) { return bench.pin(13).history().size() >= 150; },
        "the LED did not follow the button");
}

void buttonScripted(benchmark::State& state) {
    runBare(state, buttonSetup, buttonLoop, [](Bench& bench, const auto& run) {
        bench.pin(2).set(HIGH);
        pressEvery100ms(bench, nullptr);
        run();
    });
}

// A 16x2 LCD behind its I2C backpack, rewritten every 100 ms (clear, 16 characters), through
// the circuit against the backpack attached directly.
void nibble(uint8_t rs, uint8_t v) {
    Wire.beginTransmission(0x27);
    Wire.write(static_cast<uint8_t>((v << 4) | 0x08 | rs | 0x04));
    Wire.write(static_cast<uint8_t>((v << 4) | 0x08 | rs));
    Wire.endTransmission();
}
void command(uint8_t rs, uint8_t v) {
    nibble(rs, v >> 4);
    nibble(rs, v & 0x0F);
    delayMicroseconds(50);
}
void lcdSetup() {
    Wire.begin();
    delay(50);
    nibble(0, 3);
    delay(5);
    nibble(0, 3);
    delay(1);
    nibble(0, 3);
    nibble(0, 2);
    command(0, 0x28);
    command(0, 0x0C);
}
void lcdLoop() {
    ++passes;
    command(0, 0x01);
    delay(2);
    const std::string text = "t=" + std::to_string(millis());
    for (char c : text) {
        command(1, static_cast<uint8_t>(c));
    }
    delay(100);
}

const auto noScript = [](Bench&, Circuit&) {};

void lcdCircuit(benchmark::State& state) {
    runCircuit(
        state,
        uno(R"({ "type": "wokwi-lcd1602", "id": "lcd", "attrs": { "pins": "i2c" } })",
            R"(["lcd:SDA", "uno:A4", ""], ["lcd:SCL", "uno:A5", ""])"),
        "lcd.json", lcdSetup, lcdLoop, noScript,
        [](Bench&, const Circuit& c) {
            return c.part<CharacterDisplay>("lcd").line(0).compare(0, 2, "t=") == 0;
        },
        "the LCD shows nothing");
}

void lcdDirect(benchmark::State& state) {
    runBare(state, lcdSetup, lcdLoop, [](Bench& bench, const auto& run) {
        LcdBackpack lcd;
        bench.attachI2c(0x27, lcd);
        run();
    });
}

// A ranger measured every 60 ms (trigger, pulseIn), and a DHT22 read every 2 s: the
// timing-protocol sensors, whose goal is their rate alone.
void rangerSetup() {
    pinMode(9, OUTPUT);
    pinMode(10, INPUT);
}
unsigned long lastEcho = 0;
void rangerLoop() {
    ++passes;
    digitalWrite(9, HIGH);
    delayMicroseconds(10);
    digitalWrite(9, LOW);
    lastEcho = pulseIn(10, HIGH, 30000);
    delay(60);
}

void rangerCircuit(benchmark::State& state) {
    runCircuit(
        state,
        uno(R"({ "type": "wokwi-hc-sr04", "id": "s", "attrs": { "distance": "100" } })",
            R"(["s:TRIG", "uno:9", ""], ["s:ECHO", "uno:10", ""])"),
        "sonar.json", rangerSetup, rangerLoop, noScript,
        [](Bench&, const Circuit&) { return lastEcho == 5800; }, "no echo");
}

// A DHT22 read every 2 s as the common libraries read it (counting reads of the pin).
uint8_t frame[5];
bool dhtRead() {
    pinMode(2, INPUT_PULLUP);
    delay(1);
    pinMode(2, OUTPUT);
    digitalWrite(2, LOW);
    delayMicroseconds(1100);
    pinMode(2, INPUT_PULLUP);
    delayMicroseconds(55);
    const auto expect = [](int level) {
        uint32_t count = 0;
        while (digitalRead(2) == level) {
            if (count++ >= 1000) {
                return UINT32_MAX;
            }
        }
        return count;
    };
    if (expect(LOW) == UINT32_MAX || expect(HIGH) == UINT32_MAX) {
        return false;
    }
    for (int bit = 0; bit < 40; ++bit) {
        const uint32_t low = expect(LOW);
        const uint32_t high = expect(HIGH);
        frame[bit / 8] = static_cast<uint8_t>(frame[bit / 8] << 1 | (high > low ? 1 : 0));
    }
    return true;
}
void dhtSetup() {}
void dhtLoop() {
    ++passes;
    dhtRead();
    delay(2000);
}

void dhtCircuit(benchmark::State& state) {
    runCircuit(
        state, uno(R"({ "type": "wokwi-dht22", "id": "d" })", R"(["d:SDA", "uno:2", ""])"),
        "dht.json", dhtSetup, dhtLoop, noScript,
        [](Bench&, const Circuit&) { return (frame[2] << 8 | frame[3]) == 240; },
        "the sketch did not read 24.0 degrees");
}

// The thermostat example as a whole: its circuit file, a DHT22 read every 2 s, the LCD behind
// its backpack rewritten, the controller and the relay, for ten board seconds (counted by runs).
void thermostatExample(benchmark::State& state) {
    runCircuit(
        state, NORV_THERMOSTAT_CIRCUIT, nullptr, thermostatSetup, thermostatLoop, noScript,
        [](Bench&, const Circuit& c) {
            return c.part<CharacterDisplay>("lcd").line(0).compare(0, 6, "T 18.0") == 0;
        },
        "the thermostat shows nothing");
}

// The same sketch on the bare bench: nothing answers on its pins or at its LCD's address.
void thermostatAlone(benchmark::State& state) {
    runBare(state, thermostatSetup, thermostatLoop);
}

}  // namespace

BENCHMARK(thermostatExample)->Name("circuit_thermostat/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(thermostatAlone)->Name("circuit_thermostat/bench_alone")->Unit(benchmark::kMillisecond);
BENCHMARK(buttonCircuit)->Name("circuit_button_led/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(buttonScripted)->Name("circuit_button_led/scripted_pins")->Unit(benchmark::kMillisecond);
BENCHMARK(lcdCircuit)->Name("circuit_lcd_i2c/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(lcdDirect)->Name("circuit_lcd_i2c/device_attached")->Unit(benchmark::kMillisecond);
BENCHMARK(rangerCircuit)->Name("circuit_hc_sr04/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(dhtCircuit)->Name("circuit_dht22/norv")->Unit(benchmark::kMillisecond);
