/*
 * Decodes a two-wire protocol from level changes on CLK and DIO and keeps the segment bytes it
 * carries. Both nets call changed(), which finds starts, stops and clock edges by comparing with
 * the stored levels, gathers bits in shift_ and passes a whole byte to byte(). There the first
 * byte after a stop is a command, which decides what becomes of the bytes behind it. text() and
 * picture() read the digits through lit(), so they come out blank while the display is off.
 */
#include "parts/Tm1637Display.h"

#include "circuit/Circuit.h"
#include "pictures/Colours.h"
#include "pictures/Indicators.h"

namespace norv::testbench {

namespace {

// The module's pull-ups, and its acknowledge: a transistor to ground, far stronger than them.
const double kModulePullUpOhms = 10000.0;
// Against 10000 ohms to the supply, 50 ohms to ground leaves DIO at 50 / 10050, about half a
// percent of the supply.
const double kAckOhms = 50.0;

}  // namespace

char sevenSegmentChar(uint8_t pattern) {
    static const struct {
        uint8_t segments;
        char c;
    } kChars[] = {{0x3F, '0'}, {0x06, '1'}, {0x5B, '2'}, {0x4F, '3'}, {0x66, '4'}, {0x6D, '5'},
                  {0x7D, '6'}, {0x07, '7'}, {0x7F, '8'}, {0x6F, '9'}, {0x77, 'A'}, {0x7C, 'b'},
                  {0x39, 'C'}, {0x5E, 'd'}, {0x79, 'E'}, {0x71, 'F'}, {0x40, '-'}, {0x00, ' '},
                  {0x76, 'H'}, {0x38, 'L'}, {0x73, 'P'}, {0x3E, 'U'}, {0x54, 'n'}, {0x5C, 'o'},
                  {0x50, 'r'}, {0x78, 't'}, {0x08, '_'}, {0x63, '*'}, {0x27, '7'}, {0x3D, 'G'},
                  {0x1E, 'J'}, {0x37, 'N'}, {0x6E, 'y'}};
    const uint8_t p = pattern & 0x7Fu;
    for (const auto& k : kChars) {
        if (k.segments == p) {
            return k.c;
        }
    }
    return '?';
}

Tm1637Display::Tm1637Display(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      clk_(addPin("CLK")),
      dio_(addPin("DIO")),
      ack_(addDriver(dio_)),
      color_(def.attrs.text("color", "red")) {
    addPin("VCC");
    addPin("GND");
    nets().drive(addDriver(clk_), Drive::pull(kSupplyVolts, kModulePullUpOhms));
    // The pull-up and the acknowledge are separate drivers on DIO, so ending the acknowledge
    // leaves the pull-up in place.
    nets().drive(addDriver(dio_), Drive::pull(kSupplyVolts, kModulePullUpOhms));
    nets().listen(clk_, [this] { changed(); });
    nets().listen(dio_, [this] { changed(); });
}

void Tm1637Display::changed() {
    const bool clk = level(clk_).high();
    const bool dio = level(dio_).high();
    if (clk && clkWas_ && dio != dioWas_ && !acking_) {
        // DIO moved while the clock was high: a start or a stop.
        started_ = !dio;
        bit_ = 0;
        shift_ = 0;
        if (!started_) {
            first_ = true;
            reading_ = false;
        }
    } else if (started_ && clk && !clkWas_) {
        // Bits land at their own position, the first at bit 0. The ninth rising edge belongs to
        // the acknowledge and is counted without being stored.
        if (bit_ < 8) {
            shift_ = static_cast<uint8_t>(shift_ | (dio ? 1u << bit_ : 0u));
        }
        ++bit_;
    } else if (started_ && !clk && clkWas_) {
        if (bit_ == 8) {
            // The eighth bit's falling edge: the byte is in, and acknowledged for a clock.
            if (!reading_) {
                byte(shift_);
            }
            acking_ = true;
            nets().drive(ack_, Drive::pull(0.0, kAckOhms));
        } else if (bit_ == 9) {
            acking_ = false;
            nets().drive(ack_, Drive::off());
            bit_ = 0;
            shift_ = 0;
        }
    }
    clkWas_ = clk;
    // DIO is read again because the acknowledge may have changed it since the top of the method.
    dioWas_ = level(dio_).high();
}

void Tm1637Display::byte(uint8_t b) {
    ++bytes_;
    if (first_) {
        first_ = false;
        switch (b & 0xC0u) {
            case 0x40:  // data command
                fixed_ = (b & 0x04u) != 0;
                reading_ = (b & 0x02u) != 0;
                data_ = false;
                return;
            case 0x80:  // display control
                on_ = (b & 0x08u) != 0;
                brightness_ = b & 0x07;
                data_ = false;
                // Zero means off, so brightness 0..7 is traced as 1..8: 0x8F gives 8.
                trace(on_ ? brightness_ + 1 : 0);
                return;
            case 0xC0:  // address, the digits follow
                address_ = static_cast<uint8_t>(b & 0x07u);
                data_ = true;
                return;
            default:
                return;
        }
    }
    if (!data_) {
        return;
    }
    // The address can still be 6 or 7 here; the modulo folds 6 onto digit 0, and with a moving
    // address the next byte goes to (6 + 1) % 6 = 1.
    digits_[address_ % 6] = b;
    // Dropping the top bit of digit 3 keeps the packed value from going negative.
    trace(static_cast<int32_t>(digits_[0] | digits_[1] << 8 | digits_[2] << 16 |
                               (digits_[3] & 0x7F) << 24));
    if (!fixed_) {
        address_ = static_cast<uint8_t>((address_ + 1) % 6);
    }
}

std::string Tm1637Display::text() const {
    std::string s;
    for (int d = 0; d < 4; ++d) {
        // The point follows its character, so 0x06 and then 0xDB read as "12:".
        const uint8_t seg = lit(d);
        s += sevenSegmentChar(seg);
        if ((seg & 0x80u) != 0) {
            s += d == 1 ? ':' : '.';
        }
    }
    return s;
}

std::string Tm1637Display::state() const {
    return on_ ? "\"" + text() + "\" brightness " + std::to_string(brightness_) : "off";
}

Image Tm1637Display::picture() const {
    std::vector<uint8_t> shown(4);
    for (size_t d = 0; d < shown.size(); ++d) {
        // The point of digit 1 is the colon, drawn on its own.
        shown[d] = static_cast<uint8_t>(lit(static_cast<int>(d)) & (d == 1 ? 0x7F : 0xFF));
    }
    return renderSevenSegment(shown, lightColour(color_), colon());
}

}  // namespace norv::testbench
