/*
 * Simulates two I2C sensors by running their arithmetic backwards, from set physical values to the
 * raw numbers a driver reads. Mpu6050 computes its data bytes in callbacks on its register map, so
 * range, sleep bit and controls are looked up when a callback runs. Bmp180 fills its result
 * registers when a timed conversion ends: a write to 0xF4 reaches convert(), which schedules a
 * callback that searches for the raw value whose compensation lands on the set one. generation_
 * lets a later command or a reset void a pending callback.
 */
#include "parts/I2cSensors.h"

#include <math.h>

#include <stdexcept>

#include "circuit/Circuit.h"

namespace norv::testbench {

namespace {

// Clamps after rounding so that an over-range input sticks at the limit: 2.5 g at 16384 per g is
// 40960 and becomes 32767.
int16_t saturate(double v) {
    const long r = lround(v);
    return static_cast<int16_t>(r > 32767 ? 32767 : (r < -32768 ? -32768 : r));
}

// setControl() relies on this order: entry i is an acceleration axis, entry 3 + i the same axis of
// rotation.
const char* const kMpuControls[] = {"accelX",    "accelY",    "accelZ",     "rotationX",
                                    "rotationY", "rotationZ", "temperature"};

// The datasheet's example calibration, in register order (AC1..AC6, B1, B2, MB, MC, MD).
const int32_t kCalibration[11] = {408,  -72, -14383, 32741, 32757, 23153,
                                  6190, 4,   -32768, -8711, 2868};
const uint8_t kBmpAddress = 0x77;

}  // namespace

Mpu6050::Mpu6050(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      accel_{def.attrs.number("accelX", 0.0), def.attrs.number("accelY", 0.0),
             def.attrs.number("accelZ", 1.0)},
      rotation_{def.attrs.number("rotationX", 0.0), def.attrs.number("rotationY", 0.0),
                def.attrs.number("rotationZ", 0.0)},
      temperature_(def.attrs.number("temperature", 24.0)),
      ad0_(-1) {
    for (const char* name : {"VCC", "GND", "SCL", "SDA", "XDA", "XCL", "INT"}) {
        addPin(name);
    }
    ad0_ = addPin("AD0");
    reset();
    for (uint8_t reg = 0x3B; reg <= 0x48; ++reg) {
        // Clearing the low bit of i finds the pair's first register; an even i is the high byte.
        // With accelZ at 1 g and range field 0 the pair at 0x3F is 0x4000, so 0x3F gives 0x40 and
        // 0x40 gives 0x00. Asleep, the byte kept from the last awake call is returned.
        map_.follow(reg, [this, reg](uint64_t) {
            const size_t i = reg - 0x3Bu;
            if (!asleep()) {
                const auto v = static_cast<uint16_t>(raw(static_cast<uint8_t>(0x3B + (i & ~1u))));
                held_[i] = static_cast<uint8_t>((i & 1u) == 0 ? v >> 8 : v);
            }
            return held_[i];
        });
    }
    map_.readOnly(0x75);
    map_.onWrite([this](uint8_t reg, uint8_t value) {
        if (reg == 0x6B && (value & 0x80u) != 0) {
            reset();
        }
    });
}

Mpu6050::~Mpu6050() {
    if (attached_) {
        bench().detachI2c(address_);
    }
}

// The two non-zero defaults must follow the loop, which zeroes them as well. The set
// accelerations, rotations and temperature survive a reset.
void Mpu6050::reset() {
    for (int r = 0; r < 256; ++r) {
        map_.set(static_cast<uint8_t>(r), 0);
    }
    map_.set(0x6B, 0x40);
    map_.set(0x75, 0x68);
    held_.fill(0);
}

// AD0 is sampled once, here, so a later change on the pin does not move the address. attached_
// tells the destructor whether there is anything to detach.
void Mpu6050::started() {
    address_ = level(ad0_).high() ? 0x69 : 0x68;
    bench().attachI2c(address_, map_);
    attached_ = true;
}

// A pair's value; `reg` is its first register, the high byte.
int16_t Mpu6050::raw(uint8_t reg) const {
    // Bits 4..3 pick the range. Each accelerometer step halves the counts per g, so 1 g at field 2
    // gives 16384 >> 2 = 4096. The sleep bit plays no part here.
    const int afs = (map_.get(0x1C) >> 3) & 3;
    const int fs = (map_.get(0x1B) >> 3) & 3;
    static const double kGyro[] = {131.0, 65.5, 32.8, 16.4};
    if (reg >= 0x3B && reg <= 0x40) {
        return saturate(accel_[(reg - 0x3Bu) / 2] * (16384 >> afs));
    }
    if (reg == 0x41) {
        return saturate((temperature_ - 36.53) * 340.0);
    }
    if (reg >= 0x43 && reg <= 0x48) {
        return saturate(rotation_[(reg - 0x43u) / 2] * kGyro[fs]);
    }
    return 0;
}

void Mpu6050::setControl(const std::string& name, double value) {
    for (int i = 0; i < 3; ++i) {
        if (name == kMpuControls[i]) {
            accel_[static_cast<size_t>(i)] = value;
            return;
        }
        if (name == kMpuControls[3 + i]) {
            rotation_[static_cast<size_t>(i)] = value;
            return;
        }
    }
    if (name != "temperature") {
        unknownControl(name);
    }
    temperature_ = value;
}

std::vector<std::string> Mpu6050::controls() const {
    return {std::begin(kMpuControls), std::end(kMpuControls)};
}

std::string Mpu6050::state() const {
    return "accel " + std::to_string(accel_[0]) + " " + std::to_string(accel_[1]) + " " +
           std::to_string(accel_[2]) + " g, rotation " + std::to_string(rotation_[0]) + " " +
           std::to_string(rotation_[1]) + " " + std::to_string(rotation_[2]) + " deg/s" +
           (asleep() ? ", asleep" : "");
}

Bmp180::Bmp180(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      temperature_(def.attrs.number("temperature", 24.0, -40.0, 85.0)),
      pressure_(def.attrs.number("pressure", 101325.0, 30000.0, 110000.0)) {
    for (const char* name : {"VCC", "3.3V", "GND", "SCL", "SDA"}) {
        addPin(name);
    }
    map_.set(0xD0, 0x55).readOnly(0xD0);
    for (int i = 0; i < 11; ++i) {
        const auto w = static_cast<uint16_t>(kCalibration[i]);
        map_.set(static_cast<uint8_t>(0xAA + 2 * i), static_cast<uint8_t>(w >> 8));
        map_.set(static_cast<uint8_t>(0xAB + 2 * i), static_cast<uint8_t>(w));
        map_.readOnly(static_cast<uint8_t>(0xAA + 2 * i))
            .readOnly(static_cast<uint8_t>(0xAB + 2 * i));
    }
    map_.readOnly(0xF6).readOnly(0xF7).readOnly(0xF8);
    map_.set(0xF6, 0x80);
    map_.onWrite([this](uint8_t reg, uint8_t value) {
        if (reg == 0xF4) {
            convert(value);
        } else if (reg == 0xE0 && value == 0xB6) {
            // A conversion still in flight would otherwise overwrite these reset values when its
            // time came.
            ++generation_;
            map_.set(0xF4, 0).set(0xF6, 0x80).set(0xF7, 0).set(0xF8, 0);
        }
    });
    bench().attachI2c(kBmpAddress, map_);
}

Bmp180::~Bmp180() {
    bench().detachI2c(kBmpAddress);
}

// With ut 27898, x1 is 4743 and x2 is -2343 (the division truncates toward zero), so the result is
// 2408 >> 4 = 150, that is 15.0 C.
int32_t Bmp180::compensatedTemperature(int32_t ut) {
    const int32_t x1 = ((ut - kCalibration[5]) * kCalibration[4]) >> 15;
    const int32_t x2 = (kCalibration[9] * 2048) / (x1 + kCalibration[10]);
    return (x1 + x2 + 8) >> 4;
}

// Recomputes the temperature term b5 before its final rounding, then corrects the pressure with
// it. b3 is scaled up by oss and 50000 down because up carries oss extra bits. With ut 27898, up
// 23843 and oss 0, b3 is 422, p starts at 70003 and the last correction of -39 gives 69964 Pa.
int32_t Bmp180::compensatedPressure(int32_t ut, int32_t up, int oss) {
    const int32_t ac1 = kCalibration[0], ac2 = kCalibration[1], ac3 = kCalibration[2];
    const auto ac4 = static_cast<uint32_t>(kCalibration[3]);
    const int32_t b1 = kCalibration[6], b2 = kCalibration[7];
    const int32_t x1t = ((ut - kCalibration[5]) * kCalibration[4]) >> 15;
    const int32_t b5 = x1t + (kCalibration[9] * 2048) / (x1t + kCalibration[10]);
    const int32_t b6 = b5 - 4000;
    int32_t x1 = (b2 * ((b6 * b6) >> 12)) >> 11;
    int32_t x2 = (ac2 * b6) >> 11;
    int32_t x3 = x1 + x2;
    const int32_t b3 = (((ac1 * 4 + x3) << oss) + 2) / 4;
    x1 = (ac3 * b6) >> 13;
    x2 = (b1 * ((b6 * b6) >> 12)) >> 16;
    x3 = ((x1 + x2) + 2) >> 2;
    const uint32_t b4 = (ac4 * static_cast<uint32_t>(x3 + 32768)) >> 15;
    const uint32_t b7 = (static_cast<uint32_t>(up) - static_cast<uint32_t>(b3)) *
                        static_cast<uint32_t>(50000 >> oss);
    // Doubling before the division keeps more precision, but from 0x80000000 on it would overflow
    // 32 bits, so there the division comes first.
    int32_t p = b7 < 0x80000000u ? static_cast<int32_t>((b7 * 2) / b4)
                                 : static_cast<int32_t>((b7 / b4) * 2);
    x1 = (p >> 8) * (p >> 8);
    x1 = (x1 * 3038) >> 16;
    x2 = (-7357 * p) >> 16;
    return p + ((x1 + x2 + 3791) >> 4);
}

// The raw temperature whose compensation is nearest the set one.
int32_t Bmp180::rawTemperature() const {
    const long target = lround(temperature_ * 10);
    int32_t lo = 0, hi = 65535;
    // Halves the range towards the point where compensation reaches target, treating it as rising
    // with the raw value. The step after the loop takes the value below if that is strictly
    // nearer.
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (compensatedTemperature(mid) < target) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo > 0 && target - compensatedTemperature(lo - 1) < compensatedTemperature(lo) - target) {
        --lo;
    }
    return lo;
}

void Bmp180::convert(uint8_t command) {
    const int oss = (command >> 6) & 3;
    const bool isTemperature = command == 0x2E;
    // Pressure commands share their low six bits; bits 7..6 are the oversampling. Anything else
    // returns before generation_ changes, so a running conversion goes on.
    if (!isTemperature && (command & 0x3Fu) != 0x34) {
        return;
    }
    static const uint64_t kPressureMicros[] = {4500, 7500, 13500, 25500};
    map_.set(0xF4, static_cast<uint8_t>(command | 0x20));
    // The callback keeps its own copy of this number, so a newer command or a reset makes it
    // return without storing a result.
    const uint32_t generation = ++generation_;
    const uint64_t done = now() + (isTemperature ? 4500 : kPressureMicros[oss]);
    at(done, [this, generation, isTemperature, oss, command] {
        if (generation != generation_) {
            return;
        }
        ++conversions_;
        // Uses the temperature set at the moment the conversion ends. The pressure search needs it
        // too, because pressure compensation depends on both raw values.
        const int32_t ut = rawTemperature();
        if (isTemperature) {
            map_.set(0xF6, static_cast<uint8_t>(ut >> 8)).set(0xF7, static_cast<uint8_t>(ut));
            map_.set(0xF8, 0);
        } else {
            const long target = lround(pressure_);
            int32_t lo = 0, hi = (1 << (16 + oss)) - 1;
            while (lo < hi) {
                const int32_t mid = (lo + hi) / 2;
                if (compensatedPressure(ut, mid, oss) < target) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            if (lo > 0 && target - compensatedPressure(ut, lo - 1, oss) <
                              compensatedPressure(ut, lo, oss) - target) {
                --lo;
            }
            // Left-justifies the 16 + oss bit result in 24 bits: at oss 0, 23843 (0x5D23) becomes
            // 0x5D2300; at oss 3 the shift is 5.
            const uint32_t word = static_cast<uint32_t>(lo) << (8 - oss);
            map_.set(0xF6, static_cast<uint8_t>(word >> 16))
                .set(0xF7, static_cast<uint8_t>(word >> 8))
                .set(0xF8, static_cast<uint8_t>(word));
        }
        // Bit 5 is cleared only after the results are stored, so a driver polling it finds them
        // ready: 0x34 becomes 0x14.
        map_.set(0xF4, static_cast<uint8_t>(command & ~0x20u));
        trace(static_cast<int32_t>(conversions_));
    });
}

void Bmp180::setControl(const std::string& name, double value) {
    if (name == "temperature") {
        setTemperature(value);
    } else if (name == "pressure") {
        setPressure(value);
    } else {
        unknownControl(name);
    }
}

std::string Bmp180::state() const {
    return std::to_string(temperature_) + " C, " + std::to_string(pressure_) + " Pa";
}

}  // namespace norv::testbench
