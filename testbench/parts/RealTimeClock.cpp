/*
 * Keeps a calendar clock as a base time plus the board time elapsed since, and serves it over I2C
 * as a register file. Nothing ticks: seconds() computes the time when asked, and latch() spreads
 * it over the registers at a start condition. Bytes written to time registers wait there until
 * commit() turns them back into a base through set(). The square wave is separate, a chain of
 * scheduled edges that squareWaveChanged() starts and toggle() continues.
 */
#include "parts/RealTimeClock.h"

#include <stdio.h>
#include <time.h>

#include <stdexcept>

#include "circuit/Circuit.h"

namespace norv::testbench {

namespace {

const uint8_t kAddress = 0x68;
const int64_t kEpoch2000 = 10957;  // days from 1970 to 2000
const double kOpenDrainOhms = 50.0;

// Tens go in the high nibble and units in the low one, so 59 becomes 0x59; v must be 0..99 to fit.
uint8_t bcd(int v) {
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}
int unbcd(uint8_t b) {
    return (b >> 4) * 10 + (b & 0x0F);
}

// Seconds since 2000 from "YYYY-MM-DD[THH:MM[:SS[.fff]]][Z]"; false when malformed.
bool parseIso(const std::string& text, int64_t& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, n = 0;
    const char* p = text.c_str();
    // %n gives the characters consumed; demanding 10 refuses short fields such as "2024-5-1",
    // which the widths alone would let through.
    if (sscanf(p, "%4d-%2d-%2d%n", &y, &mo, &d, &n) != 3 || n != 10) {
        return false;
    }
    p += n;
    if (*p == 'T' || *p == ' ') {
        int m = 0;
        if (sscanf(p + 1, "%2d:%2d%n", &h, &mi, &m) != 2 || m != 5) {
            return false;
        }
        p += 1 + m;
        if (*p == ':') {
            if (sscanf(p + 1, "%2d%n", &s, &m) != 1 || m != 2) {
                return false;
            }
            p += 1 + m;
            // Fraction digits are skipped, not kept: the clock starts on the whole second.
            if (*p == '.') {
                ++p;
                while (*p >= '0' && *p <= '9') {
                    ++p;
                }
            }
        }
    }
    if (*p == 'Z') {
        ++p;
    }
    if (*p != '\0' || y < 2000 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 ||
        mi > 59 || s > 59) {
        return false;
    }
    out = (daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - kEpoch2000) *
              86400 +
          int64_t{h} * 3600 + int64_t{mi} * 60 + s;
    return true;
}

// Day of the week, 1 Sunday .. 7 Saturday (2000-01-01 was a Saturday).
int weekday(int64_t seconds) {
    // Day 0 gives (0 + 6) % 7 + 1 = 7, the Saturday; day 1 gives 1, Sunday.
    const int64_t days = seconds / 86400;
    return static_cast<int>((days + 6) % 7) + 1;
}

}  // namespace

// Years are counted from March, so a leap day comes last and month lengths follow one formula;
// 400-year eras of 146097 days absorb the leap rules. For 2000-01-01, y becomes 1999, era 4, yoe
// 399, doy 306 and doe 146037, and the result is 10957, the value of kEpoch2000.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Undoes daysFromCivil() step by step. The yoe line takes the leap days out of doe before dividing
// by 365, and mp is the month counted from March as 0, so January and February (10 and 11) move to
// the next civil year.
void civilFromDays(int64_t days, int64_t& y, unsigned& m, unsigned& d) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// The chip's side of the bus: a register pointer over the latched time, control and RAM.
class RealTimeClock::Chip final : public Device {
  public:
    explicit Chip(RealTimeClock& rtc) : rtc_(rtc) {}
    bool start(bool read) override {
        // Commit comes before latch: after a repeated start with no stop between, latching first
        // would overwrite the written registers and clear timeWritten_, losing the new time.
        rtc_.commit();
        rtc_.latch();
        // In a write transfer the first byte sets the register pointer; a read goes on from
        // wherever the pointer stands.
        rtc_.first_ = !read;
        return true;
    }
    bool write(uint8_t byte) override {
        if (rtc_.first_) {
            rtc_.first_ = false;
            // The mask keeps the pointer within 0..63, so p - 8 stays within the 56 bytes of RAM.
            rtc_.pointer_ = byte & 0x3F;
            return true;
        }
        const uint8_t p = rtc_.pointer_;
        if (p < 7) {
            rtc_.regs_[p] = byte;
            rtc_.timeWritten_ = true;
        } else if (p == 7) {
            rtc_.control_ = byte & 0x93;
            rtc_.squareWaveChanged();
        } else {
            rtc_.ram_[p - 8u] = byte;
        }
        rtc_.pointer_ = static_cast<uint8_t>((p + 1) % 64);
        return true;
    }
    uint8_t read() override {
        const uint8_t p = rtc_.pointer_;
        rtc_.pointer_ = static_cast<uint8_t>((p + 1) % 64);
        if (p < 7) {
            return rtc_.regs_[p];
        }
        return p == 7 ? rtc_.control_ : rtc_.ram_[p - 8u];
    }
    void stop() override { rtc_.commit(); }

  private:
    RealTimeClock& rtc_;
};

RealTimeClock::RealTimeClock(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def), chip_(std::make_unique<Chip>(*this)) {
    for (const char* name : {"GND", "5V", "SDA", "SCL"}) {
        addPin(name);
    }
    // The SQW driver must exist before squareWaveChanged() runs at the end; with the initial
    // control value 0x03 that call pulls the pin low.
    sqw_ = addDriver(addPin("SQW"));
    const std::string init = def.attrs.text("initTime", "now");
    int64_t start = 0;
    if (init == "now") {
        start = static_cast<int64_t>(::time(nullptr)) - kEpoch2000 * 86400;
    } else if (init != "0" && !parseIso(init, start)) {
        def.attrs.fail("initTime", "'" + init +
                                       "' is not \"now\", \"0\" or a time like "
                                       "2024-05-01T12:30:00 between 2000 and 2099");
    }
    set(start, weekday(start), false);
    bench().attachI2c(kAddress, *chip_);
    squareWaveChanged();
}

RealTimeClock::~RealTimeClock() {
    // The bus is given a plain reference to chip_, so it is detached before the member is
    // destroyed.
    bench().detachI2c(kAddress);
}

// Moving baseAt_ to now restarts the running second, and a halted clock keeps returning base_
// until the next set().
void RealTimeClock::set(int64_t seconds, int dayOfWeek, bool halted) {
    base_ = seconds;
    baseAt_ = now();
    dayBase_ = dayOfWeek;
    halted_ = halted;
    trace(static_cast<int32_t>(seconds));
}

void RealTimeClock::setTime(const std::string& iso) {
    int64_t s = 0;
    if (iso != "0" && !parseIso(iso, s)) {
        throw std::invalid_argument("'" + iso + "' is not a time like 2024-05-01T12:30:00");
    }
    set(s, weekday(s), halted_);
}

int64_t RealTimeClock::seconds() const {
    // Board time is divided as microseconds: with base_ 100 set at 5000000, a call at 7500000
    // gives 102.
    return halted_ ? base_ : base_ + static_cast<int64_t>((now() - baseAt_) / 1000000u);
}

void RealTimeClock::latch() {
    const int64_t s = seconds();
    int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(s / 86400 + kEpoch2000, y, m, d);
    const int secs = static_cast<int>(s % 60);
    const int mins = static_cast<int>(s / 60 % 60);
    const int hours = static_cast<int>(s / 3600 % 24);
    // Counts midnights passed since the base, so the weekday advances from whatever day was
    // written, even one that does not match the date.
    const int64_t days = s / 86400 - base_ / 86400;
    regs_[0] = static_cast<uint8_t>(bcd(secs) | (halted_ ? 0x80 : 0));
    regs_[1] = bcd(mins);
    if (twelveHour_) {
        // Midnight and noon both show 12: hour 0 gives 0x52, hour 12 gives 0x72 and hour 13 gives
        // 0x61.
        const int h12 = hours % 12 == 0 ? 12 : hours % 12;
        regs_[2] = static_cast<uint8_t>(0x40 | (hours >= 12 ? 0x20 : 0) | bcd(h12));
    } else {
        regs_[2] = bcd(hours);
    }
    regs_[3] = static_cast<uint8_t>((dayBase_ - 1 + days) % 7 + 1);
    regs_[4] = bcd(static_cast<int>(d));
    regs_[5] = bcd(static_cast<int>(m));
    regs_[6] = bcd(static_cast<int>(y - 2000));
    timeWritten_ = false;
}

// Written time registers set the clock: the fields as the registers now hold them.
void RealTimeClock::commit() {
    // A transfer that only moved the pointer or wrote control or RAM stops here, so it does not
    // restart the second. When some time registers were written, the others still hold the values
    // latched at the start.
    if (!timeWritten_) {
        return;
    }
    timeWritten_ = false;
    twelveHour_ = (regs_[2] & 0x40) != 0;
    int hours = 0;
    if (twelveHour_) {
        // The % 12 turns 12 into 0 before the PM bit adds 12: 0x72 is 12 noon and 0x52 is hour 0.
        hours = unbcd(regs_[2] & 0x1F) % 12 + ((regs_[2] & 0x20) != 0 ? 12 : 0);
    } else {
        hours = unbcd(regs_[2] & 0x3F);
    }
    const unsigned month = static_cast<unsigned>(unbcd(regs_[5] & 0x1F));
    const int64_t days =
        daysFromCivil(2000 + unbcd(regs_[6]), month < 1 ? 1 : (month > 12 ? 12 : month),
                      static_cast<unsigned>(unbcd(regs_[4] & 0x3F))) -
        kEpoch2000;
    const int64_t s = days * 86400 + int64_t{hours} * 3600 + int64_t{unbcd(regs_[1] & 0x7F)} * 60 +
                      unbcd(regs_[0] & 0x7F);
    const int dow = regs_[3] & 0x07;
    set(s, dow == 0 ? 1 : dow, (regs_[0] & 0x80) != 0);
}

std::string RealTimeClock::time() const {
    const int64_t s = seconds();
    int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(s / 86400 + kEpoch2000, y, m, d);
    char buf[32];
    snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(y), m, d,
             static_cast<int>(s / 3600 % 24), static_cast<int>(s / 60 % 60),
             static_cast<int>(s % 60));
    return buf;
}

unsigned RealTimeClock::squareWave() const {
    static const unsigned kHz[] = {1, 4096, 8192, 32768};
    return (control_ & 0x10) != 0 ? kHz[control_ & 0x03] : 0;
}

void RealTimeClock::squareWaveChanged() {
    // A new generation makes an edge already scheduled for the old setting return without driving
    // or rescheduling, so two waves never run on the pin together.
    const uint32_t generation = ++generation_;
    if (squareWave() == 0) {
        const bool high = (control_ & 0x80) != 0;
        nets().drive(sqw_, high ? Drive::off() : Drive::pull(0.0, kOpenDrainOhms));
        return;
    }
    toggle(generation, now(), 0);
}

// The k-th half period of the wave from `start`: low first, each edge at its own rounded time.
void RealTimeClock::toggle(uint32_t generation, uint64_t start, uint64_t k) {
    const unsigned hz = squareWave();
    if (generation != generation_ || hz == 0) {
        return;
    }
    nets().drive(sqw_, k % 2 == 0 ? Drive::pull(0.0, kOpenDrainOhms) : Drive::off());
    // Each edge is computed from `start`, so rounding does not add up: at 32768 Hz the edges fall
    // at 15, 30, 45 and 61, where repeated steps of 15 would reach only 60.
    const uint64_t next = start + (k + 1) * 500000u / hz;
    at(next, [this, generation, start, k] { toggle(generation, start, k + 1); });
}

}  // namespace norv::testbench
