// Circuits on the bench, the chips, displays, protocol sensors and the stepper driver: a row
// per kind of part, each a sketch driving its part through its datasheet's protocol for ten
// board seconds an iteration (a fresh bench and circuit each), as circuit_bench.cpp does for
// the first parts. The reference rows run the same sketch on the bare bench (pins unwired,
// nothing answering on the bus, or a device that takes every byte and does nothing), so the
// ratio is what the nets and the part cost. The figure
// held against its goal is board seconds per wall second.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "Arduino.h"
#include "SPI.h"
#include "Wire.h"
#include "parts/AnalogSensors.h"
#include "parts/DotMatrix.h"
#include "parts/I2cSensors.h"
#include "parts/LoadCell.h"
#include "parts/Oled.h"
#include "parts/OneWireThermometer.h"
#include "parts/RealTimeClock.h"
#include "parts/Steppers.h"
#include "parts/TftDisplay.h"
#include "parts/Tm1637Display.h"
#include "sketch_runs.h"

namespace {

using namespace norv::testbench;
using namespace norv::benchruns;

// ---- TM1637: four digits rewritten every 100 ms, open drain on CLK 2 and DIO 3.

void line(uint8_t pin, bool high) {
    pinMode(pin, high ? INPUT : OUTPUT);
    delayMicroseconds(5);
}
void tmByte(uint8_t b) {
    for (int i = 0; i < 8; ++i) {
        line(2, false);
        line(3, ((b >> i) & 1) != 0);
        line(2, true);
    }
    line(2, false);
    line(3, true);
    line(2, true);
    (void)digitalRead(3);
    line(2, false);
}
void tmCommand(std::initializer_list<uint8_t> bytes) {
    line(3, false);
    for (uint8_t b : bytes) {
        tmByte(b);
    }
    line(3, false);
    line(2, true);
    line(3, true);
}
void tmSetup() {
    digitalWrite(2, LOW);
    digitalWrite(3, LOW);
    tmCommand({0x8F});
}
void tmLoop() {
    ++passes;
    static const uint8_t kDigits[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const unsigned long s = millis() / 100;
    tmCommand({0x40});
    tmCommand({0xC0, kDigits[s / 1000 % 10], kDigits[s / 100 % 10], kDigits[s / 10 % 10],
               kDigits[s % 10]});
    delay(100);
}
void tm1637(benchmark::State& state) {
    run(state,
        uno(R"({ "type": "wokwi-tm1637-7segment", "id": "tm" })",
            R"(["tm:CLK", "uno:2", ""], ["tm:DIO", "uno:3", ""])"),
        tmSetup, tmLoop,
        [](const Circuit& c) { return c.part<Tm1637Display>("tm").text() != "    "; });
}

// ---- MAX7219: a chain of four, every row of every unit rewritten every 50 ms.

void matrixSetup() {
    for (uint8_t p : {10, 11, 13}) {
        pinMode(p, OUTPUT);
    }
    digitalWrite(10, HIGH);
}
void matrixAll(uint8_t reg, uint8_t value) {
    digitalWrite(10, LOW);
    for (int unit = 0; unit < 4; ++unit) {
        shiftOut(11, 13, MSBFIRST, reg);
        shiftOut(11, 13, MSBFIRST, value);
    }
    digitalWrite(10, HIGH);
}
void matrixLoop() {
    ++passes;
    matrixAll(0x0C, 1);
    matrixAll(0x0B, 7);
    for (uint8_t row = 1; row <= 8; ++row) {
        matrixAll(row, static_cast<uint8_t>(millis() >> row));
    }
    delay(50);
}
const std::string kMatrix =
    uno(R"({ "type": "wokwi-max7219-matrix", "id": "m", "attrs": { "chain": "4" } })",
        R"(["m:DIN", "uno:11", ""], ["m:CS", "uno:10", ""], ["m:CLK", "uno:13", ""])");
void max7219(benchmark::State& state) {
    run(state, kMatrix, matrixSetup, matrixLoop,
        [](const Circuit& c) { return !c.part<DotMatrix>("m").shutdown(); });
}

// A lighter use of the same chain, a clock's display: set up once, then the rows of the four
// units rewritten once a second.
void matrixClockSetup() {
    matrixSetup();
    matrixAll(0x0C, 1);
    matrixAll(0x0B, 7);
}
void matrixClockLoop() {
    ++passes;
    for (uint8_t row = 1; row <= 8; ++row) {
        matrixAll(row, static_cast<uint8_t>(millis() / 1000 >> row));
    }
    delay(1000);
}
void max7219Clock(benchmark::State& state) {
    run(state, kMatrix, matrixClockSetup, matrixClockLoop,
        [](const Circuit& c) { return !c.part<DotMatrix>("m").shutdown(); });
}
void max7219ClockUnwired(benchmark::State& state) {
    runBare(state, matrixClockSetup, matrixClockLoop);
}

// ---- SSD1306: the whole frame every 100 ms at 400 kHz, 31 data bytes a transfer.

void oledSetup() {
    Wire.begin();
    Wire.setClock(400000);
    oledCommands({0xAE, 0xD5, 0x80, 0xA8, 0x3F, 0xD3, 0x00, 0x40, 0x8D, 0x14, 0x20, 0x00, 0xA1,
                  0xC8, 0xDA, 0x12, 0x81, 0xCF, 0xD9, 0xF1, 0xDB, 0x40, 0xA4, 0xA6, 0xAF});
}
void oledLoop() {
    ++passes;
    oledCommands({0x22, 0x00, 0xFF, 0x21, 0x00, 0x7F});
    const auto shift = static_cast<unsigned>(millis() / 100 % 8);
    for (int i = 0; i < 1024; i += 31) {
        Wire.beginTransmission(0x3C);
        Wire.write(static_cast<uint8_t>(0x40));
        for (int j = i; j < i + 31 && j < 1024; ++j) {
            Wire.write(static_cast<uint8_t>(1u << ((j + shift) % 8)));
        }
        Wire.endTransmission();
    }
    delay(100);
}
const std::string kOled = uno(R"({ "type": "board-ssd1306", "id": "oled" })",
                              R"(["oled:SDA", "uno:A4", ""], ["oled:SCL", "uno:A5", ""])");
void ssd1306(benchmark::State& state) {
    run(state, kOled, oledSetup, oledLoop,
        [](const Circuit& c) { return c.part<Oled>("oled").lit() > 0; });
}
void tm1637Unwired(benchmark::State& state) {
    runBare(state, tmSetup, tmLoop);
}
void max7219Unwired(benchmark::State& state) {
    runBare(state, matrixSetup, matrixLoop);
}
// The same frames to a device that takes every byte and does nothing with it: the bus's own
// cost.
struct Sink final : Device {
    bool write(uint8_t) override { return true; }
};
void ssd1306Sink(benchmark::State& state) {
    runBare(state, oledSetup, oledLoop, [](Bench& bench, const auto& run) {
        Sink sink;
        bench.attachI2c(0x3C, sink);
        run();
    });
}

// ---- The register sensors on I2C: the clock's seven bytes, the IMU's fourteen every 10 ms;
// the barometer's temperature and pressure conversions every 100 ms.

std::array<uint8_t, 14> buffer{};
void readRegisters(uint8_t address, uint8_t from, uint8_t n) {
    Wire.beginTransmission(address);
    Wire.write(from);
    Wire.endTransmission(false);
    Wire.requestFrom(address, n);
    for (size_t i = 0; Wire.available() > 0 && i < buffer.size(); ++i) {
        buffer[i] = static_cast<uint8_t>(Wire.read());
    }
}
void writeRegister(uint8_t address, uint8_t reg, uint8_t value) {
    Wire.beginTransmission(address);
    Wire.write(reg);
    Wire.write(value);
    Wire.endTransmission();
}
void wireSetup() {
    Wire.begin();
    writeRegister(0x68, 0x6B, 0);  // wakes the IMU; the clock takes it as RAM
}
void rtcLoop() {
    ++passes;
    readRegisters(0x68, 0, 7);
    delay(10);
}
void imuLoop() {
    ++passes;
    readRegisters(0x68, 0x3B, 14);
    delay(10);
}
void barometerLoop() {
    ++passes;
    writeRegister(0x77, 0xF4, 0x2E);
    delayMicroseconds(4500);
    readRegisters(0x77, 0xF6, 2);
    writeRegister(0x77, 0xF4, 0x34 | 3 << 6);
    delayMicroseconds(25500);
    readRegisters(0x77, 0xF6, 3);
    delay(70);
}
const char* const kI2cWires = R"(["p:SDA", "uno:A4", ""], ["p:SCL", "uno:A5", ""])";
void ds1307(benchmark::State& state) {
    run(state,
        uno(R"({ "type": "wokwi-ds1307", "id": "p", "attrs": { "initTime": "0" } })", kI2cWires),
        wireSetup, rtcLoop, [](const Circuit& c) {
            return c.part<RealTimeClock>("p").seconds() == 10 && buffer[0] == 0x09;
        });
}
void mpu6050(benchmark::State& state) {
    run(state, uno(R"({ "type": "wokwi-mpu6050", "id": "p" })", kI2cWires), wireSetup, imuLoop,
        [](Circuit&) { return buffer[4] == 0x40; });  // 1 g on Z
}
void bmp180(benchmark::State& state) {
    run(state, uno(R"({ "type": "board-bmp180", "id": "p" })", kI2cWires), wireSetup, barometerLoop,
        [](const Circuit& c) { return c.part<Bmp180>("p").conversions() >= 190; });
}
void i2cUnanswered(benchmark::State& state) {
    runBare(state, wireSetup, imuLoop);
}

// ---- DS18B20: a conversion and a scratchpad read every second, bit-banged on pin 2.

bool owReset() {
    pinMode(2, OUTPUT);
    delayMicroseconds(480);
    pinMode(2, INPUT);
    delayMicroseconds(70);
    const bool present = digitalRead(2) == LOW;
    delayMicroseconds(410);
    return present;
}
void owWrite(uint8_t b) {
    for (int i = 0; i < 8; ++i) {
        const bool bit = ((b >> i) & 1) != 0;
        pinMode(2, OUTPUT);
        delayMicroseconds(bit ? 10 : 65);
        pinMode(2, INPUT);
        delayMicroseconds(bit ? 55 : 5);
    }
}
uint8_t owRead() {
    uint8_t b = 0;
    for (int i = 0; i < 8; ++i) {
        pinMode(2, OUTPUT);
        delayMicroseconds(3);
        pinMode(2, INPUT);
        delayMicroseconds(10);
        b = static_cast<uint8_t>(b | (digitalRead(2) == HIGH ? 1u << i : 0u));
        delayMicroseconds(53);
    }
    return b;
}
void owSetup() {
    digitalWrite(2, LOW);
}
void owLoop() {
    ++passes;
    owReset();
    owWrite(0xCC);
    owWrite(0x44);
    delay(750);
    owReset();
    owWrite(0xCC);
    owWrite(0xBE);
    for (int i = 0; i < 9; ++i) {
        buffer[static_cast<size_t>(i)] = owRead();
    }
    delay(250);
}
void ds18b20(benchmark::State& state) {
    run(state,
        uno(R"({ "type": "wokwi-ds18b20", "id": "t" },
               { "type": "wokwi-resistor", "id": "r", "attrs": { "value": "4700" } })",
            R"(["t:DQ", "uno:2", ""], ["r:1", "uno:2", ""], ["r:2", "uno:5V", ""])"),
        owSetup, owLoop, [](Circuit&) { return buffer[0] == 0x60 && buffer[1] == 0x01; });
}

// ---- HX711: read as fast as it converts (10 a second).

long cellValue = 0;
void cellSetup() {
    pinMode(2, OUTPUT);
    pinMode(3, INPUT);
}
void cellLoop() {
    ++passes;
    while (digitalRead(3) == HIGH) {
    }
    uint32_t v = 0;
    for (int i = 0; i < 25; ++i) {
        digitalWrite(2, HIGH);
        delayMicroseconds(1);
        if (i < 24) {
            v = v << 1 | static_cast<uint32_t>(digitalRead(3));
        }
        digitalWrite(2, LOW);
        delayMicroseconds(1);
    }
    cellValue = static_cast<long>(v);
}
void hx711(benchmark::State& state) {
    run(state,
        uno(R"({ "type": "wokwi-hx711", "id": "cell" })",
            R"(["cell:DT", "uno:3", ""], ["cell:SCK", "uno:2", ""])"),
        cellSetup, cellLoop, [](const Circuit& c) {
            return c.part<LoadCell>("cell").conversions() >= 90 && cellValue == 0;
        });
}

// ---- A4988 and a motor: a thousand half steps a second, back and forth each second.

void stepperSetup() {
    for (uint8_t p : {3, 4, 5}) {
        pinMode(p, OUTPUT);
    }
    digitalWrite(5, HIGH);  // half steps
}
void stepperLoop() {
    ++passes;
    digitalWrite(4, (millis() / 1000) % 2 == 0 ? HIGH : LOW);
    digitalWrite(3, HIGH);
    delayMicroseconds(2);
    digitalWrite(3, LOW);
    delayMicroseconds(998);
}
void a4988Unwired(benchmark::State& state) {
    runBare(state, stepperSetup, stepperLoop);
}
void a4988(benchmark::State& state) {
    run(state,
        uno(R"({ "type": "wokwi-a4988", "id": "drv" }, { "type": "wokwi-stepper-motor", "id": "m" })",
            R"(["drv:STEP", "uno:3", ""], ["drv:DIR", "uno:4", ""], ["drv:MS1", "uno:5", ""],
               ["drv:RESET", "drv:SLEEP", ""], ["drv:2A", "m:A+", ""], ["drv:2B", "m:A-", ""],
               ["drv:1A", "m:B+", ""], ["drv:1B", "m:B-", ""])"),
        stepperSetup, stepperLoop,
        [](const Circuit& c) { return c.part<A4988>("drv").pulses() > 9000; });
}

// ---- Gas sensor: AO and DO read every millisecond; the test moves the concentration up and
// down every 100 ms (the reference scripts the same levels on the bare pins).

int gasAlarms = 0;
void gasSetup() {
    pinMode(7, INPUT);
    gasAlarms = 0;
}
void gasLoop() {
    ++passes;
    if (analogRead(A0) > 900 && digitalRead(7) == LOW) {
        ++gasAlarms;
    }
    delay(1);
}
void gasRun(benchmark::State& state, bool wired) {
    runCircuit(
        state,
        wired ? uno(R"({ "type": "wokwi-gas-sensor", "id": "gas" })",
                    R"(["gas:AO", "uno:A0", ""], ["gas:DO", "uno:7", ""])")
              : uno("", ""),
        "bench.json", gasSetup, gasLoop,
        [wired](Bench& bench, Circuit& circuit) {
            GasSensor* gas = wired ? &circuit.part<GasSensor>("gas") : nullptr;
            for (uint64_t t = ms(50); t < kBoardTime; t += ms(100)) {
                const bool high = t / ms(100) % 2 == 0;
                bench.at(t, [&bench, gas, high] {
                    if (gas != nullptr) {
                        gas->setPpm(high ? 20000 : 400);
                    } else {
                        bench.pin(A0).setAnalog(high ? 931 : 632);
                        bench.pin(7).set(high ? LOW : HIGH);
                    }
                });
            }
        },
        [](Bench&, Circuit&) { return gasAlarms >= 4000; }, "the sketch did not see the gas");
}
void gasSensor(benchmark::State& state) {
    gasRun(state, true);
}
void gasScripted(benchmark::State& state) {
    gasRun(state, false);
}

// ---- ILI9341 on SPI at 8 MHz: the whole frame in a new colour every second and a 50x50 square
// moved every 100 ms, as a graphics library sends them (a command with D/C low, its parameters
// with D/C high, under CS), the pixels from a line buffer or one transfer16 each.

bool tftBuffered = true;
void tftCommand(uint8_t op, std::initializer_list<uint8_t> params) {
    digitalWrite(10, LOW);
    digitalWrite(9, LOW);
    SPI.transfer(op);
    digitalWrite(9, HIGH);
    for (uint8_t p : params) {
        SPI.transfer(p);
    }
    digitalWrite(10, HIGH);
}
void tftFill(int x, int y, int w, int h, uint16_t colour) {
    const int x1 = x + w - 1;
    const int y1 = y + h - 1;
    SPI.beginTransaction(SPISettings(8000000, MSBFIRST, SPI_MODE0));
    tftCommand(0x2A, {uint8_t(x >> 8), uint8_t(x), uint8_t(x1 >> 8), uint8_t(x1)});
    tftCommand(0x2B, {uint8_t(y >> 8), uint8_t(y), uint8_t(y1 >> 8), uint8_t(y1)});
    tftCommand(0x2C, {});
    digitalWrite(10, LOW);
    digitalWrite(9, HIGH);
    static uint8_t pixels[480];
    for (int done = 0; done < h; ++done) {
        if (tftBuffered) {
            for (int i = 0; i < 2 * w; i += 2) {
                pixels[i] = uint8_t(colour >> 8);
                pixels[i + 1] = uint8_t(colour);
            }
            SPI.transfer(pixels, 2 * static_cast<size_t>(w));
        } else {
            for (int i = 0; i < w; ++i) {
                SPI.transfer16(colour);
            }
        }
    }
    digitalWrite(10, HIGH);
    SPI.endTransaction();
}
void tftSetup() {
    pinMode(10, OUTPUT);
    pinMode(9, OUTPUT);
    digitalWrite(10, HIGH);
    SPI.begin();
    SPI.beginTransaction(SPISettings(8000000, MSBFIRST, SPI_MODE0));
    tftCommand(0x01, {});
    delay(150);
    tftCommand(0x36, {0x48});
    tftCommand(0x3A, {0x55});
    tftCommand(0x11, {});
    delay(120);
    tftCommand(0x29, {});
    SPI.endTransaction();
}
void tftLoop() {
    ++passes;
    const unsigned long tenths = millis() / 100;
    if (tenths % 10 == 0) {
        tftFill(0, 0, 240, 320, static_cast<uint16_t>(tenths * 0x0841));
    }
    tftFill(static_cast<int>(tenths % 4) * 50, 100, 50, 50, 0xF800);
    delay(100 - millis() % 100);
}
const std::string kTft = uno(R"({ "type": "wokwi-ili9341", "id": "tft" })",
                             R"(["tft:CS", "uno:10", ""], ["tft:D/C", "uno:9", ""],
                                ["tft:MOSI", "uno:11", ""], ["tft:SCK", "uno:13", ""])");
// The sketch on a fresh bench each iteration, with the display or (the reference) a device
// behind pin 10 that takes every byte and does nothing with it, the bus's own cost; with the
// trace as a test has it, or with none (capacity 0), which shows what recording each byte costs.
struct TftRow {
    bool buffered;
    bool sink;
    bool traced;
};
void tftRun(benchmark::State& state, TftRow row) {
    tftBuffered = row.buffered;
    passes = 0;
    for (auto _ : state) {
        Bench bench;
        if (!row.traced) {
            bench.setTraceCapacity(0);
        }
        if (row.sink) {
            Sink sink;
            bench.attachSpi(10, sink);
            bench.runSketch(tftSetup, tftLoop, kBoardTime);
            continue;
        }
        Circuit circuit(bench, kTft, "bench.json");
        bench.runSketch(tftSetup, tftLoop, kBoardTime);
        if (circuit.part<TftDisplay>("tft").pixel(25, 125) != Rgb{255, 0, 0}) {
            state.SkipWithError("the display did not show what the sketch drew");
            return;
        }
    }
    reportBoardRate(state, passes, kBoardTime);
}
void ili9341(benchmark::State& state) {
    tftRun(state, {true, false, true});
}
void ili9341Sink(benchmark::State& state) {
    tftRun(state, {true, true, true});
}
void ili9341Pixels(benchmark::State& state) {
    tftRun(state, {false, false, true});
}
void ili9341PixelsSink(benchmark::State& state) {
    tftRun(state, {false, true, true});
}
void ili9341Untraced(benchmark::State& state) {
    tftRun(state, {true, false, false});
}
void ili9341UntracedSink(benchmark::State& state) {
    tftRun(state, {true, true, false});
}

}  // namespace

BENCHMARK(tm1637)->Name("circuit_tm1637/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(tm1637Unwired)->Name("circuit_tm1637/pins_unwired")->Unit(benchmark::kMillisecond);
BENCHMARK(max7219)->Name("circuit_max7219_chain4/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(max7219Unwired)
    ->Name("circuit_max7219_chain4/pins_unwired")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(max7219Clock)->Name("circuit_max7219_chain4_1fps/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(max7219ClockUnwired)
    ->Name("circuit_max7219_chain4_1fps/pins_unwired")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ssd1306)->Name("circuit_ssd1306/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(ssd1306Sink)->Name("circuit_ssd1306/device_sink")->Unit(benchmark::kMillisecond);
BENCHMARK(ds1307)->Name("circuit_ds1307/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(mpu6050)->Name("circuit_mpu6050/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(i2cUnanswered)->Name("circuit_mpu6050/bus_unanswered")->Unit(benchmark::kMillisecond);
BENCHMARK(bmp180)->Name("circuit_bmp180/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(ds18b20)->Name("circuit_ds18b20/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(hx711)->Name("circuit_hx711/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(a4988)->Name("circuit_a4988_stepper/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(a4988Unwired)->Name("circuit_a4988_stepper/pins_unwired")->Unit(benchmark::kMillisecond);
BENCHMARK(gasSensor)->Name("circuit_gas_sensor/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(gasScripted)->Name("circuit_gas_sensor/pins_scripted")->Unit(benchmark::kMillisecond);
BENCHMARK(ili9341)->Name("circuit_ili9341/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(ili9341Sink)->Name("circuit_ili9341/device_sink")->Unit(benchmark::kMillisecond);
BENCHMARK(ili9341Pixels)->Name("circuit_ili9341_pixels/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(ili9341PixelsSink)
    ->Name("circuit_ili9341_pixels/device_sink")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ili9341Untraced)->Name("circuit_ili9341_untraced/norv")->Unit(benchmark::kMillisecond);
BENCHMARK(ili9341UntracedSink)
    ->Name("circuit_ili9341_untraced/device_sink")
    ->Unit(benchmark::kMillisecond);
