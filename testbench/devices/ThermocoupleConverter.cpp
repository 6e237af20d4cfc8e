/*
 * Runs a conversion only between transfers: the end of one starts it, and the start of the next
 * collects the result if enough board time has passed, or abandons it and keeps the old one. The
 * bytes then go out high first, followed by zeros.
 */
#include "devices/ThermocoupleConverter.h"

#include <math.h>

#include <utility>

namespace norv::testbench {

ThermocoupleConverter::ThermocoupleConverter(std::function<double(uint64_t)> celsius,
                                             uint64_t conversion)
    : celsius_(std::move(celsius)), conversion_(conversion) {}

bool ThermocoupleConverter::start(bool read) {
    (void)read;
    sent_ = 0;
    if (converting_ && now() - started_ >= conversion_) {
        // The temperature is sampled when the conversion ended, however late the read comes.
        const uint64_t end = started_ + conversion_;
        const double c = celsius_ ? celsius_(end) : 0.0;
        if (isnan(c)) {
            result_ = 0x0004;  // the open input's flag, the temperature 0
        } else {
            // Quarter degrees, rounded to the nearest, within the part's 0 to 1023.75.
            const double q = c * 4.0 < 0.0 ? 0.0 : (c * 4.0 > 4095.0 ? 4095.0 : c * 4.0);
            // 25 degrees is 100 quarters, stored as 100 << 3 = 0x0320.
            result_ = static_cast<uint16_t>(lround(q) << 3);
        }
        ++conversions_;
    }
    converting_ = false;
    return true;
}

uint8_t ThermocoupleConverter::transfer(uint8_t out) {
    (void)out;
    const int k = sent_++;
    if (k == 0) {
        return static_cast<uint8_t>(result_ >> 8);
    }
    return k == 1 ? static_cast<uint8_t>(result_ & 0xFF) : 0;
}

void ThermocoupleConverter::stop() {
    converting_ = true;
    started_ = now();
}

}  // namespace norv::testbench
