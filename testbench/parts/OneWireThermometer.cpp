/*
 * Answers a one-wire master by timing the edges of DQ. A falling edge starts a slot, where
 * readSlot() may hold the line low; the rising edge gives the length of the low, which means a
 * reset or a bit for writeBit(). Eight bits make a byte, and byte() moves mode_ from the ROM
 * command through addressing to a function command. A sensor that is not addressed goes to Idle
 * and stays silent until the next reset. Scratchpad and ROM are queued by send() and leave one bit
 * per read slot.
 */
#include "parts/OneWireThermometer.h"

#include <math.h>
#include <stdlib.h>

#include "circuit/Circuit.h"

namespace norv::testbench {

namespace {

const uint64_t kResetMicros = 480;
const uint64_t kSampleMicros = 30;
const uint64_t kPresenceDelay = 30;
const uint64_t kPresenceMicros = 120;
const uint64_t kHoldMicros = 30;
// The datasheet's longest presence ends 300 us after the reset; no slot starts before 480 us.
const uint64_t kPresenceWindow = 300;

}  // namespace

// Bits enter least significant first, so the polynomial is used bit-reversed: 0x31 becomes 0x8C.
// The single byte 0x01 gives 0x5E.
uint8_t oneWireCrc(const uint8_t* bytes, size_t n) {
    uint8_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = ((crc ^ b) & 1u) != 0;
            crc = static_cast<uint8_t>(crc >> 1);
            if (mix) {
                crc ^= 0x8C;
            }
            b = static_cast<uint8_t>(b >> 1);
        }
    }
    return crc;
}

OneWireThermometer::OneWireThermometer(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      dq_(addPin("DQ")),
      driver_(addDriver(dq_)),
      temperature_(def.attrs.number("temperature", 22.0, -55.0, 125.0)) {
    addPin("VCC");
    addPin("GND");
    const std::string family = def.attrs.text("familyCode", "28");
    const std::string id = def.attrs.text("deviceID", "010203040506");
    // The check of length and digits comes first because strtoll alone would accept signs, blanks
    // and a 0x prefix. Twelve digits fill 48 bits, so a valid number is never negative and -1 can
    // mean failure.
    const auto hex = [](const std::string& s, size_t digits) {
        if (s.size() != digits ||
            s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            return -1LL;
        }
        return strtoll(s.c_str(), nullptr, 16);
    };
    const long long f = hex(family, 2);
    const long long serial = hex(id, 12);
    if (f < 0) {
        def.attrs.fail("familyCode", "'" + family + "' is not two hexadecimal digits");
    }
    if (serial < 0) {
        def.attrs.fail("deviceID", "'" + id + "' is not twelve hexadecimal digits");
    }
    rom_[0] = static_cast<uint8_t>(f);
    for (int i = 0; i < 6; ++i) {
        // The text is written most significant byte first: "010203040506" puts 0x06 in rom_[1] and
        // 0x01 in rom_[6].
        rom_[static_cast<size_t>(i) + 1] = static_cast<uint8_t>(serial >> (8 * i));
    }
    rom_[7] = oneWireCrc(rom_.data(), 7);
    // 0x0550 is 1360 sixteenths, the 85 C of power-up. The alarm limits follow as 75 and 70, then
    // the configuration for 12 bits; updateCrc() fills the last byte.
    scratch_ = {0x50, 0x05, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10, 0};
    eeprom_ = {0x4B, 0x46, 0x7F};
    updateCrc();
    nets().listen(dq_, [this] { changed(); });
}

void OneWireThermometer::updateCrc() {
    scratch_[8] = oneWireCrc(scratch_.data(), 8);
}

void OneWireThermometer::drive(bool low) {
    // The flag lets changed() tell an edge made by this call from one made by the program.
    self_ = true;
    nets().drive(driver_, low ? Drive::level(false) : Drive::off());
    self_ = false;
}

void OneWireThermometer::changed() {
    const bool high = level(dq_).high();
    if (high == lineHigh_) {
        return;
    }
    // Recorded before the tests below, so lineHigh_ follows the line even through edges that are
    // otherwise ignored.
    lineHigh_ = high;
    // Its own drive, and the presence of other sensors on the line, are no slots.
    if (self_ || now() < deafUntil_) {
        return;
    }
    if (!high) {
        fell_ = now();
        // The kind of slot is settled at the falling edge. In a search readSlot() moves phase_
        // from 1 to 2, and a test made at the rising edge would take that read slot for a written
        // bit.
        writeSlot_ = mode_ == Rom || mode_ == MatchRom || mode_ == Function ||
                     mode_ == WriteScratch || (mode_ == Search && phase_ == 2);
        if (!writeSlot_ && mode_ != Idle) {
            readSlot();
        }
        return;
    }
    const uint64_t low = now() - fell_;
    // Tested before the slot kind, so a long low resets the sensor from whichever mode it is in.
    if (low >= kResetMicros) {
        reset();
    } else if (writeSlot_) {
        writeSlot_ = false;
        writeBit(low < kSampleMicros);
    }
}

void OneWireThermometer::reset() {
    ++resets_;
    // Releases still pending from an earlier read slot become stale and cannot cut the presence
    // pulse short.
    ++generation_;
    mode_ = Rom;
    deafUntil_ = now() + kPresenceWindow;
    in_ = 0;
    inBits_ = 0;
    const uint32_t generation = generation_;
    at(now() + kPresenceDelay, [this, generation] {
        if (generation == generation_) {
            drive(true);
        }
    });
    at(now() + kPresenceDelay + kPresenceMicros, [this] { drive(false); });
}

// The program began a slot in which the sensor talks: a 0 is the line held low for a while.
void OneWireThermometer::readSlot() {
    // The line is left high by default: after the last queued bit the program reads ones, and in
    // Power mode the 1 reports external supply.
    bool bit = true;
    if (mode_ == Send) {
        bit = outAt_ < out_.size() ? out_[outAt_++] : true;
    } else if (mode_ == Busy) {
        bit = now() >= convertDone_;
    } else if (mode_ == Search) {
        // A search sends the ROM bit, then its complement: a 1 goes out as 1, 0. Sensors that
        // differ at this bit both pull low, so the program sees 0, 0 and chooses a branch in the
        // third slot.
        bit = romBit(count_) != (phase_ == 1);
        ++phase_;
    }
    if (!bit) {
        drive(true);
        const uint32_t generation = generation_;
        at(fell_ + kHoldMicros, [this, generation] {
            if (generation == generation_) {
                drive(false);
            }
        });
    }
}

void OneWireThermometer::writeBit(bool bit) {
    if (mode_ == MatchRom) {
        // The first wrong bit drops the sensor out; all 64 must match before it listens to
        // function commands.
        if (bit != romBit(count_)) {
            mode_ = Idle;
        } else if (++count_ == 64) {
            mode_ = Function;
        }
        return;
    }
    if (mode_ == Search) {
        phase_ = 0;
        if (bit != romBit(count_)) {
            mode_ = Idle;
        } else if (++count_ == 64) {
            mode_ = Function;
        }
        return;
    }
    in_ = static_cast<uint8_t>(in_ | (bit ? 1u << inBits_ : 0u));
    if (++inBits_ == 8) {
        const uint8_t b = in_;
        in_ = 0;
        inBits_ = 0;
        byte(b);
    }
}

void OneWireThermometer::send(const uint8_t* bytes, size_t n) {
    out_.clear();
    outAt_ = 0;
    for (size_t i = 0; i < n; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            out_.push_back(((bytes[i] >> bit) & 1u) != 0);
        }
    }
    mode_ = Send;
}

void OneWireThermometer::byte(uint8_t b) {
    if (mode_ == Rom) {
        count_ = 0;
        phase_ = 0;
        const int16_t t = static_cast<int16_t>(scratch_[0] | scratch_[1] << 8);
        // Judged from the last converted temperature in whole degrees, with the limits included.
        // The power-up value of 85 against 75 already counts as an alarm.
        alarm_ = t / 16 >= static_cast<int8_t>(scratch_[2]) ||
                 t / 16 <= static_cast<int8_t>(scratch_[3]);
        switch (b) {
            case 0x33:
                send(rom_.data(), rom_.size());
                return;
            case 0x55:
                mode_ = MatchRom;
                return;
            case 0xCC:
                mode_ = Function;
                return;
            case 0xF0:
                mode_ = Search;
                return;
            case 0xEC:
                mode_ = alarm_ ? Search : Idle;
                return;
            default:
                mode_ = Idle;
                return;
        }
    }
    if (mode_ == WriteScratch) {
        scratch_[static_cast<size_t>(count_) + 2] = b;
        if (++count_ == 3) {
            // Only the two resolution bits survive from the written byte; the others are fixed, so
            // 0x00 is stored as 0x1F and means 9 bits.
            scratch_[4] = static_cast<uint8_t>((scratch_[4] & 0x60u) | 0x1Fu);
            updateCrc();
            mode_ = Idle;
        }
        return;
    }
    if (mode_ != Function) {
        return;
    }
    switch (b) {
        case 0x44:
            convert();
            return;
        case 0xBE:
            send(scratch_.data(), scratch_.size());
            return;
        case 0x4E:
            count_ = 0;
            mode_ = WriteScratch;
            return;
        case 0x48:
            eeprom_ = {scratch_[2], scratch_[3], scratch_[4]};
            mode_ = Idle;
            return;
        case 0xB8:
            scratch_[2] = eeprom_[0];
            scratch_[3] = eeprom_[1];
            scratch_[4] = eeprom_[2];
            updateCrc();
            mode_ = Busy;  // done at once: read slots give 1
            convertDone_ = now();
            return;
        case 0xB4:
            mode_ = Power;
            return;
        default:
            mode_ = Idle;
            return;
    }
}

void OneWireThermometer::convert() {
    static const uint64_t kMicros[] = {93750, 187500, 375000, 750000};
    const int r = (scratch_[4] >> 5) & 3;
    mode_ = Busy;
    convertDone_ = now() + kMicros[r];
    // The temperature is sampled when the conversion ends, so a change during the wait counts. A
    // reset does not cancel the timer, and the result still arrives.
    at(convertDone_, [this, r] {
        long raw = lround(temperature_ * 16);
        // The limits are 125 * 16 and -55 * 16. The mask then clears the bits a lower resolution
        // lacks: 22.3 C rounds to 357, which stays 357 at 12 bits but becomes 352, or 22.0 C, at 9
        // bits.
        raw = raw > 0x7D0 ? 0x7D0 : (raw < -0x370 ? -0x370 : raw);
        const auto bits = static_cast<uint16_t>(static_cast<int16_t>(raw)) &
                          static_cast<uint16_t>(~((1u << (3 - r)) - 1u));
        scratch_[0] = static_cast<uint8_t>(bits);
        scratch_[1] = static_cast<uint8_t>(bits >> 8);
        updateCrc();
        ++conversions_;
        trace(static_cast<int32_t>(static_cast<int16_t>(bits)));
    });
}

void OneWireThermometer::setControl(const std::string& name, double value) {
    if (name != "temperature") {
        unknownControl(name);
    }
    setTemperature(value);
}

std::string OneWireThermometer::state() const {
    return std::to_string(temperature_) + " C";
}

}  // namespace norv::testbench
