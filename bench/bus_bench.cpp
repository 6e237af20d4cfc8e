// The buses on the test bench: an I2C byte and an SPI byte through Wire and SPI to a model on the
// bench, against the model's own call for the same byte; and a sketch that reads a temperature
// sensor over I2C every millisecond, through the bench, against the sensor read directly.
#include <benchmark/benchmark.h>

#include <memory>

#include "Arduino.h"
#include "Bench.h"
#include "SPI.h"
#include "Wire.h"
#include "board_rate.h"
#include "devices/TemperatureSensor.h"

namespace {

using norv::testbench::Bench;
using norv::testbench::Device;
using norv::testbench::RegisterMap;
using norv::testbench::seconds;
using norv::testbench::TemperatureSensor;

// Sixteen bytes a transaction, the register pointer first. The bench is fresh every 4096
// transactions, so that the trace stays within its bound.
void i2cByteBench(benchmark::State& state) {
    const int64_t perBench = 4096;
    int64_t bytes = 0;
    const uint8_t data[16] = {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    while (state.KeepRunningBatch(perBench)) {
        state.PauseTiming();
        {
            auto bench = std::make_unique<Bench>();
            RegisterMap registers;
            bench->attachI2c(0x40, registers);
            state.ResumeTiming();
            for (int64_t k = 0; k < perBench; ++k) {
                Wire.beginTransmission(0x40);
                Wire.write(data, sizeof data);
                benchmark::DoNotOptimize(Wire.endTransmission());
            }
            bytes += perBench * 17;  // the address byte too
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(bytes);
    state.SetLabel("byte");
}

void i2cByteDirect(benchmark::State& state) {
    RegisterMap registers;
    // The compiler may not see through the pointer: a call, as the bench makes it.
    Device* device = &registers;
    benchmark::DoNotOptimize(device);
    const uint8_t data[16] = {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    int64_t bytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(device->start(false));
        for (const uint8_t b : data) {
            benchmark::DoNotOptimize(device->write(b));
        }
        device->stop();
        bytes += 17;
    }
    state.SetItemsProcessed(bytes);
    state.SetLabel("byte");
}

// Echoes the byte before.
class Echo final : public Device {
  public:
    bool write(uint8_t b) override {
        last_ = b;
        return true;
    }
    uint8_t read() override { return last_; }

  private:
    uint8_t last_ = 0;
};

void spiByteBench(benchmark::State& state) {
    const int64_t perBench = 65536;
    int64_t bytes = 0;
    while (state.KeepRunningBatch(perBench)) {
        state.PauseTiming();
        {
            auto bench = std::make_unique<Bench>();
            Echo echo;
            bench->attachSpi(10, echo);
            digitalWrite(10, LOW);
            SPI.beginTransaction(SPISettings(8000000, MSBFIRST, SPI_MODE0));
            state.ResumeTiming();
            for (int64_t k = 0; k < perBench; ++k) {
                benchmark::DoNotOptimize(SPI.transfer(static_cast<uint8_t>(k)));
            }
            bytes += perBench;
            state.PauseTiming();
            SPI.endTransaction();
            digitalWrite(10, HIGH);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(bytes);
    state.SetLabel("byte");
}

void spiByteDirect(benchmark::State& state) {
    Echo echo;
    Device* device = &echo;
    benchmark::DoNotOptimize(device);
    uint8_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(device->transfer(k++));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("byte");
}

// A sketch that reads the sensor every millisecond: the pointer, then the two bytes.
int64_t passes = 0;
int lastReading = 0;

void sensorSetup() {
    Wire.begin();
    Wire.setClock(400000);
}

void sensorLoop() {
    ++passes;
    Wire.beginTransmission(0x48);
    Wire.write(0);
    Wire.endTransmission(false);
    Wire.requestFrom(0x48, 2);
    const int high = Wire.read();
    lastReading = high << 8 | Wire.read();
    delay(1);
}

double celsius(uint64_t t) {
    return 20.0 + static_cast<double>(t % seconds(10)) / 1e6;
}

const uint64_t kBoardTime = seconds(10);

// Each iteration is a fresh bench running the sketch for 10 board seconds, recording.
void sensorSketchBench(benchmark::State& state) {
    passes = 0;
    for (auto _ : state) {
        Bench bench;
        TemperatureSensor sensor(celsius);
        bench.attachI2c(0x48, sensor);
        bench.runSketch(sensorSetup, sensorLoop, kBoardTime);
        // Near the end the sensor measures almost 30 degrees.
        if (lastReading < 0x1C00 || lastReading > 0x1E00 || sensor.conversions() < 99) {
            state.SkipWithError("the sketch did not read the sensor");
            return;
        }
    }
    reportBoardRate(state, passes, kBoardTime);
}

// The same reads as calls of the model, on the times they take on the bench (five bytes at
// 400 kHz, 1 ms of delay).
void sensorSketchDirect(benchmark::State& state) {
    int64_t count = 0;
    for (auto _ : state) {
        Bench bench;  // the model's clock; nothing runs on it but the reads
        TemperatureSensor sensor(celsius);
        bench.attachI2c(0x48, sensor);
        Device* device = &sensor;
        benchmark::DoNotOptimize(device);
        int reading = 0;
        for (uint64_t t = 0; t < kBoardTime; t += 1113) {
            ++count;
            bench.runTo(t);
            device->start(false);
            device->write(0);
            device->start(true);
            const int high = device->read();
            reading = high << 8 | device->read();
            device->stop();
        }
        benchmark::DoNotOptimize(reading);
        if (reading < 0x1C00 || reading > 0x1E00) {
            state.SkipWithError("the reads did not reach the sensor");
            return;
        }
    }
    state.SetItemsProcessed(count);
    state.SetLabel("pass");
}

BENCHMARK(i2cByteBench)->Name("i2c_byte/bench");
BENCHMARK(i2cByteDirect)->Name("i2c_byte/direct");
BENCHMARK(spiByteBench)->Name("spi_byte/bench");
BENCHMARK(spiByteDirect)->Name("spi_byte/direct");
BENCHMARK(sensorSketchBench)->Name("sketch_i2c_sensor_1kHz/bench");
BENCHMARK(sensorSketchDirect)->Name("sketch_i2c_sensor_1kHz/direct");

}  // namespace
