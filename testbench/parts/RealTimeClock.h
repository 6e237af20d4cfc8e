// The DS1307 real-time clock on I2C at 0x68: seconds, minutes, hours (24- or 12-hour), day of
// the week, date, month and year (00..99, 2000..2099) in BCD at registers 0..6, the control
// register at 7 and 56 bytes of RAM at 8..63; the register pointer moves on after each byte and
// wraps at 63. A start condition copies the time into the registers read (so a read of all of
// them is of one instant); writing time registers sets the clock at the stop, restarting the
// second there. Bit 7 of register 0 halts the clock. It counts on board time from `initTime`:
// "now" (the host's clock, in UTC), "0" (2000-01-01 00:00:00) or an ISO 8601 time
// ("2024-05-01T12:30:00", with or without "Z"; the clock shows the fields as written).
//
// SQW (open drain) is the control register's OUT level, or with SQWE a square wave of 1 Hz,
// 4.096, 8.192 or 32.768 kHz (RS1..RS0).
#ifndef NORV_TESTBENCH_PARTS_REALTIMECLOCK_H
#define NORV_TESTBENCH_PARTS_REALTIMECLOCK_H

#include <stdint.h>

#include <array>
#include <string>

#include "Bus.h"
#include "parts/Part.h"

namespace norv::testbench {

class RealTimeClock final : public Part {
  public:
    RealTimeClock(Circuit& circuit, const PartSpec& def);
    ~RealTimeClock() override;

    // The time now, "YYYY-MM-DDTHH:MM:SS", and as seconds since 2000-01-01.
    std::string time() const;
    int64_t seconds() const;
    // Sets the clock as initTime does (refused with std::invalid_argument when malformed).
    void setTime(const std::string& iso);
    bool halted() const { return halted_; }
    bool twelveHour() const { return twelveHour_; }
    uint8_t control() const { return control_; }
    uint8_t ram(int i) const { return ram_[static_cast<size_t>(i)]; }
    // The square wave's frequency on SQW, 0 when it holds a level.
    unsigned squareWave() const;
    std::string state() const override { return time(); }

  private:
    class Chip;
    void set(int64_t seconds, int dayOfWeek, bool halted);
    void commit();
    void latch();
    void squareWaveChanged();
    void toggle(uint32_t generation, uint64_t start, uint64_t k);

    int64_t base_ = 0;     // seconds since 2000 at baseAt_
    uint64_t baseAt_ = 0;  // board time
    int dayBase_ = 7;      // day of the week at base_
    bool halted_ = false;
    bool twelveHour_ = false;
    uint8_t control_ = 0x03;
    std::array<uint8_t, 8> regs_{};  // the time as latched at the last start
    std::array<uint8_t, 56> ram_{};
    uint8_t pointer_ = 0;
    bool first_ = false;
    bool timeWritten_ = false;
    int sqw_;
    uint32_t generation_ = 0;
    std::unique_ptr<Device> chip_;
};

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d);
void civilFromDays(int64_t days, int64_t& y, unsigned& m, unsigned& d);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_REALTIMECLOCK_H
