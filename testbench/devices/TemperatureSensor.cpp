#include "devices/TemperatureSensor.h"

#include <math.h>

#include <utility>

namespace norv::testbench {

TemperatureSensor::TemperatureSensor(std::function<double(uint64_t)> celsius, uint64_t conversion)
    : celsius_(std::move(celsius)),
      conversion_(conversion == 0 ? 1 : conversion),
      nextEnd_(conversion_) {}

// Catches up with the conversions that have ended since the last look: only the latest counts.
void TemperatureSensor::convert() {
    if ((config_ & 1) != 0 || now() < nextEnd_) {
        return;
    }
    const uint64_t skipped = (now() - nextEnd_) / conversion_;
    nextEnd_ += skipped * conversion_;
    conversions_ += skipped + 1;
    const double c = celsius_ ? celsius_(nextEnd_) : 0.0;
    // Half degrees, rounded to the nearest, within the part's range of -55 to 125 degrees.
    long halves =
        isnan(c) ? 0 : lround(c * 2.0 < -110.0 ? -110.0 : (c * 2.0 > 250.0 ? 250.0 : c * 2.0));
    temperature_ = static_cast<uint16_t>(static_cast<uint16_t>(halves) << 7);
    nextEnd_ += conversion_;
}

uint16_t TemperatureSensor::temperatureRegister() {
    convert();
    return temperature_;
}

uint16_t TemperatureSensor::registerValue() {
    switch (pointer_) {
        case 0:
            return temperatureRegister();
        case 2:
            return hysteresis_;
        case 3:
            return overTemperature_;
        default:
            return 0;
    }
}

bool TemperatureSensor::start(bool read) {
    written_ = 0;
    low_ = false;
    (void)read;
    return true;
}

bool TemperatureSensor::write(uint8_t byte) {
    const int k = written_++;
    if (k == 0) {
        pointer_ = byte & 0x03;
        return true;
    }
    if (pointer_ == 1) {
        const bool wasDown = (config_ & 1) != 0;
        convert();
        config_ = byte;
        if (wasDown && (byte & 1) == 0) {
            nextEnd_ = now() + conversion_;  // waking up starts a conversion
        }
    } else if (pointer_ >= 2 && k <= 2) {
        uint16_t& r = pointer_ == 2 ? hysteresis_ : overTemperature_;
        // The limits keep their 9 bits, as the temperature.
        r = k == 1 ? static_cast<uint16_t>((r & 0x00FF) | byte << 8)
                   : static_cast<uint16_t>((r & 0xFF00) | (byte & 0x80));
    }
    return true;
}

uint8_t TemperatureSensor::read() {
    if (pointer_ == 1) {
        return config_;
    }
    // Two-byte registers give the high byte, the low byte, then the same again.
    const uint16_t v = registerValue();
    const bool low = low_;
    low_ = !low_;
    return static_cast<uint8_t>(low ? v & 0xFF : v >> 8);
}

}  // namespace norv::testbench
