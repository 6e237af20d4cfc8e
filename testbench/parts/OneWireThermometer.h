// The DS18B20 thermometer on a one-wire bus (DQ, open drain: the line's pull-up is a resistor
// or the program's INPUT_PULLUP), on board time as the datasheet times it. A low of 480 us or
// more is a reset: 30 us after the line rises it answers with 120 us of presence. Then slots,
// each begun by the program pulling the line low: in a write slot the bit is 1 when the line is
// back high within 30 us (the sampling point), else 0; in a read slot the sensor holds the line
// low for 30 us from the slot's start to send a 0, and leaves it for a 1. Bytes go least
// significant bit first.
//
// ROM commands: read (0x33), match (0x55), skip (0xCC), search (0xF0) and alarm search (0xEC,
// answered while the temperature is above TH or below TL); several sensors share a line, each
// with its own `deviceID`. Function commands: convert (0x44; 93.75 to 750 ms by resolution,
// read slots give 0 until done), read scratchpad (0xBE, nine bytes with their CRC), write
// scratchpad (0x4E: TH, TL, configuration), copy (0x48), recall (0xB8), read power supply
// (0xB4, external). The temperature register holds 85 C until the first conversion.
//
// The ROM is `familyCode`, the 48-bit `deviceID` least significant byte first, and the CRC.
#ifndef NORV_TESTBENCH_PARTS_ONEWIRETHERMOMETER_H
#define NORV_TESTBENCH_PARTS_ONEWIRETHERMOMETER_H

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "parts/Part.h"

namespace norv::testbench {

class OneWireThermometer final : public Part {
  public:
    OneWireThermometer(Circuit& circuit, const PartSpec& def);
    double temperature() const { return temperature_; }
    void setTemperature(double c) { temperature_ = c; }
    const std::array<uint8_t, 8>& rom() const { return rom_; }
    const std::array<uint8_t, 9>& scratchpad() const { return scratch_; }
    // Resets answered and conversions done.
    size_t resets() const { return resets_; }
    size_t conversions() const { return conversions_; }
    // The resolution in bits (9..12) the configuration register sets.
    int resolution() const { return 9 + ((scratch_[4] >> 5) & 3); }
    void changed() override;
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"temperature"}; }
    std::string state() const override;

  private:
    enum Mode : uint8_t { Idle, Rom, MatchRom, Search, Function, WriteScratch, Send, Busy, Power };
    void drive(bool low);
    void reset();
    void readSlot();
    void writeBit(bool bit);
    void byte(uint8_t b);
    void send(const uint8_t* bytes, size_t n);
    void convert();
    void updateCrc();
    bool romBit(int i) const { return ((rom_[static_cast<size_t>(i / 8)] >> (i % 8)) & 1u) != 0; }

    Terminal dq_;
    int driver_;
    double temperature_;
    std::array<uint8_t, 8> rom_{};
    std::array<uint8_t, 9> scratch_{};
    std::array<uint8_t, 3> eeprom_{};
    Mode mode_ = Idle;
    bool self_ = false;  // the sensor's own drive is changing the line
    bool lineHigh_ = true;
    bool writeSlot_ = false;  // the slot under way is the program's to write
    uint64_t fell_ = 0;
    uint64_t deafUntil_ = 0;
    std::vector<bool> out_;  // bits to send
    size_t outAt_ = 0;
    uint8_t in_ = 0;
    int inBits_ = 0;
    int count_ = 0;  // bits of a match, a search's bit, bytes of a write
    int phase_ = 0;  // a search bit's three slots
    bool alarm_ = false;
    uint64_t convertDone_ = 0;
    uint32_t generation_ = 0;
    size_t resets_ = 0;
    size_t conversions_ = 0;
};

// The one-wire CRC (x^8 + x^5 + x^4 + 1) of `n` bytes.
uint8_t oneWireCrc(const uint8_t* bytes, size_t n);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_ONEWIRETHERMOMETER_H
