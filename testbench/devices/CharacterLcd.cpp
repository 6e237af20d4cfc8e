/*
 * Turns edges of E into whole bytes, which either run or are dropped while the controller is busy;
 * a byte that runs changes the address counter, the memories, the modes or the display shift.
 * Reads are fetched as E rises and held for as long as it stays high. What the glass shows, and
 * where the cursor is, is worked out from that state on each request. The backpack connects an
 * expander's pins to the display in both directions.
 */
#include "devices/CharacterLcd.h"

namespace norv::testbench {

namespace {

// The times instructions take, in microseconds.
const uint64_t kShortInstruction = 37;
const uint64_t kClearOrHome = 1520;

}  // namespace

CharacterLcd::CharacterLcd(int columns, int rows, const Clock* clock)
    : columns_(columns < 1 ? 1 : (columns > 40 ? 40 : columns)),
      rows_(rows == 1 || rows == 4 ? rows : 2),
      clock_(clock) {
    // Blanks are needed because the array starts as zeros, and code 0 is a character of its own,
    // not a space.
    ddram_.fill(' ');
}

void CharacterLcd::pins(bool rs, bool rw, bool e, uint8_t data) {
    const bool rising = e && !e_;
    const bool falling = !e && e_;
    e_ = e;
    if (rising && rw) {
        // A read: the controller drives the lines while E is high.
        if (eightBit_ || !readHigh_) {
            // In four-bit mode this runs on the first of two rises only, because a data read moves
            // the address counter and must do so once a byte.
            readByte_ = readByte(rs);
        }
        if (!eightBit_) {
            readHigh_ = !readHigh_;
        }
    }
    if (falling && !rw) {
        if (eightBit_) {
            execute(rs, data);
        } else if (!haveHigh_) {
            high_ = data & 0xF0;
            haveHigh_ = true;
        } else {
            haveHigh_ = false;
            // With data 0x40 and then 0x10, the byte is 0x40 | 0x01 = 0x41.
            execute(rs, static_cast<uint8_t>(high_ | (data >> 4)));
        }
    }
    rs_ = rs;
    rw_ = rw;
}

uint8_t CharacterLcd::driven() const {
    // The rise of E has already flipped readHigh_, so below it is true while the high nibble is
    // out.
    if (!e_ || !rw_) {
        return 0xFF;
    }
    if (eightBit_) {
        return readByte_;
    }
    // Four bits: the high nibble first, then the low one, both on D4..D7.
    return readHigh_ ? static_cast<uint8_t>(readByte_ | 0x0F)
                     : static_cast<uint8_t>((readByte_ << 4) | 0x0F);
}

uint8_t CharacterLcd::readByte(bool rs) {
    if (!rs) {
        // Reading the status is not held back by a running instruction and leaves the counter
        // alone, so a driver can poll bit 7.
        return static_cast<uint8_t>((busy() ? 0x80 : 0) | (ac_ & 0x7F));
    }
    const uint8_t b = inCgram_ ? cgram_[ac_ & 0x3F] : ddram_[ac_ & 0x7F];
    moveCounter(increment_);
    return b;
}

void CharacterLcd::execute(bool rs, uint8_t byte) {
    if (busy()) {
        ++lost_;
        return;
    }
    // Set before the instruction runs, so that clear and home can replace it with their longer
    // time.
    busyUntil_ = now() + kShortInstruction;
    if (!rs) {
        instruction(byte);
        return;
    }
    if (inCgram_) {
        cgram_[ac_ & 0x3F] = byte;
        moveCounter(increment_);
        return;
    }
    ddram_[ac_ & 0x7F] = byte;
    moveCounter(increment_);
    if (shiftOnWrite_) {
        const int span = twoLines_ ? 40 : 80;
        // Adding span - 1 steps back by one without going negative: from 0 with a span of 40 it
        // gives 39.
        shift_ = (shift_ + (increment_ ? 1 : span - 1)) % span;
    }
}

void CharacterLcd::instruction(uint8_t b) {
    // The highest set bit selects the instruction, so the tests must run from the top down: 0xC0
    // sets DDRAM address 0x40, and 0x28 is a function set for four bits and two lines.
    if (b & 0x80) {
        ac_ = b & 0x7F;
        inCgram_ = false;
    } else if (b & 0x40) {
        ac_ = b & 0x3F;
        inCgram_ = true;
    } else if (b & 0x20) {
        eightBit_ = (b & 0x10) != 0;
        twoLines_ = (b & 0x08) != 0;
        // Nibble pairing starts afresh, so after a single 0x20 in eight-bit mode the next nibble
        // counts as a high one.
        haveHigh_ = false;
        readHigh_ = false;
    } else if (b & 0x10) {
        const bool right = (b & 0x04) != 0;
        if (b & 0x08) {
            const int span = twoLines_ ? 40 : 80;
            shift_ = (shift_ + (right ? span - 1 : 1)) % span;
        } else {
            moveCounter(right);
        }
    } else if (b & 0x08) {
        displayOn_ = (b & 0x04) != 0;
        cursor_ = (b & 0x02) != 0;
        blink_ = (b & 0x01) != 0;
    } else if (b & 0x04) {
        increment_ = (b & 0x02) != 0;
        shiftOnWrite_ = (b & 0x01) != 0;
    } else if (b & 0x02) {
        ac_ = 0;
        inCgram_ = false;
        shift_ = 0;
        busyUntil_ = now() + kClearOrHome;
    } else if (b & 0x01) {
        ddram_.fill(' ');
        ac_ = 0;
        inCgram_ = false;
        shift_ = 0;
        // Clear also restores left-to-right entry, which home leaves as it was.
        increment_ = true;
        busyUntil_ = now() + kClearOrHome;
    }
}

void CharacterLcd::moveCounter(bool up) {
    if (inCgram_) {
        // Adding 63 under the mask is a step down: 0 becomes 63.
        ac_ = static_cast<uint8_t>((ac_ + (up ? 1 : 63)) & 0x3F);
        return;
    }
    if (twoLines_) {
        // Two lines: 0x00..0x27 and 0x40..0x67, the end of each leading to the other.
        if (up) {
            ac_ = ac_ == 0x27 ? 0x40 : (ac_ == 0x67 ? 0x00 : static_cast<uint8_t>(ac_ + 1));
        } else {
            ac_ = ac_ == 0x40 ? 0x27 : (ac_ == 0x00 ? 0x67 : static_cast<uint8_t>(ac_ - 1));
        }
        return;
    }
    ac_ = static_cast<uint8_t>(up ? (ac_ >= 0x4F ? 0 : ac_ + 1) : (ac_ == 0 ? 0x4F : ac_ - 1));
}

std::string CharacterLcd::line(int row) const {
    if (row < 0 || row >= rows_) {
        return "";
    }
    // Four rows continue the two lines: row 2 is line 1 past the width, row 3 line 2.
    const int lineOf = row % 2;
    const int offset = row >= 2 ? columns_ : 0;
    std::string out;
    for (int c = 0; c < columns_; ++c) {
        if (!twoLines_ && lineOf == 1) {
            out.push_back(' ');  // in one-line mode the second line is not driven
            continue;
        }
        const int span = twoLines_ ? 40 : 80;
        // With 20 columns and no shift, row 3 starts at 0x40 + 20 = 0x54.
        const int pos = (offset + c + shift_) % span;
        out.push_back(static_cast<char>(ddram_[lineOf * 0x40 + pos]));
    }
    return out;
}

bool CharacterLcd::cursorCell(int& row, int& column) const {
    if (inCgram_) {
        return false;
    }
    const int lineOf = twoLines_ && ac_ >= 0x40 ? 1 : 0;
    const int span = twoLines_ ? 40 : 80;
    const int pos = ac_ & (twoLines_ ? 0x3F : 0x7F);
    // Rows 0 and 2 share one line and rows 1 and 3 the other, hence the step of two.
    for (int r = lineOf; r < rows_; r += 2) {
        const int offset = r >= 2 ? columns_ : 0;
        // The cell of the row that shows this address, after the display shift.
        const int c = ((pos - offset - shift_) % span + span) % span;
        // The remainder was made non-negative first: position 3 under a shift of 5 is cell 38 of
        // 40, off a 16-column row.
        if (c < columns_) {
            row = r;
            column = c;
            return true;
        }
    }
    return false;
}

std::string CharacterLcd::text() const {
    std::string out;
    for (int r = 0; r < rows_; ++r) {
        out += line(r) + "\n";
    }
    return out;
}

std::string CharacterLcd::framed() const {
    std::string out;
    for (int r = 0; r < rows_; ++r) {
        out += "|" + line(r) + "|\n";
    }
    return out;
}

LcdBackpack::LcdBackpack(int columns, int rows) : lcd_(columns, rows) {
    // Both callbacks hold this object's address, so it must stay where it was built.
    expander_.onOutput([this](uint8_t p) {
        lcd_.pins((p & 0x01) != 0, (p & 0x02) != 0, (p & 0x04) != 0,
                  static_cast<uint8_t>(p & 0xF0));
    });
    // The low four pins are reported high, so they read back as the board last wrote them.
    expander_.inputs([this] { return static_cast<uint8_t>(lcd_.driven() | 0x0F); });
}

bool LcdBackpack::start(bool /*read*/) {
    lcd_.setClock(boardClock());
    return true;
}

}  // namespace norv::testbench
