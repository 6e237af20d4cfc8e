/*
 * Turns bus transfers into display memory and settings, and works out the visible pixels from both
 * on demand. Each byte enters through write(), which sorts it into control, data or command;
 * commands collect their arguments before run() applies them. Changes bump version_, and at the
 * end of a transfer the part compares it with the last one seen to decide whether to trace a
 * fingerprint. Reading pixels changes nothing, so pictures and counts can be taken at any moment.
 */
#include "parts/Oled.h"

#include "circuit/Circuit.h"
#include "parts/MemoryDigest.h"
#include "pictures/Indicators.h"

namespace norv::testbench {

Ssd1306::Ssd1306() {
    // The memory starts as zeros, so the shares of those zeros must be in the digest before data()
    // can take them out again.
    for (size_t i = 0; i < ram_.size(); ++i) {
        digest_ ^= cellHash(i, 0);
    }
}

bool Ssd1306::start(bool read) {
    (void)read;
    // Only the control-byte state restarts here; a command still waiting for arguments goes on
    // waiting across transfers.
    control_ = true;
    return true;
}

uint8_t Ssd1306::read() {
    return on_ ? 0x00 : 0x40;  // the status byte: bit 6 while the display is off
}

void Ssd1306::stop() {
    if (onStop_) {
        onStop_();
    }
}

bool Ssd1306::write(uint8_t byte) {
    if (control_) {
        // 0x80 announces one command byte and 0xC0 one data byte, each followed by another control
        // byte; 0x40 makes all bytes up to the next start data.
        single_ = (byte & 0x80u) != 0;
        isData_ = (byte & 0x40u) != 0;
        control_ = false;
        return true;
    }
    if (isData_) {
        data(byte);
    } else {
        command(byte);
    }
    if (single_) {
        control_ = true;
    }
    return true;
}

void Ssd1306::data(uint8_t byte) {
    ++dataBytes_;
    // The masks in run() and the wraps below keep page_ within 0..7 and column_ within 0..127, so
    // the highest index is 7 * 128 + 127 = 1023, the last cell.
    const size_t index = static_cast<size_t>(page_) * kWidth + static_cast<size_t>(column_);
    uint8_t& cell = ram_[index];
    // Rewriting the same byte leaves version_ alone, so a redraw of identical content is not
    // traced, yet the address still moves on.
    if (cell != byte) {
        digest_ ^= cellHash(index, cell) ^ cellHash(index, byte);
        cell = byte;
        ++version_;
    }
    if (mode_ == 1) {  // vertical
        if (++page_ > pageEnd_) {
            page_ = pageStart_;
            if (++column_ > colEnd_) {
                column_ = colStart_;
            }
        }
        return;
    }
    if (++column_ > colEnd_) {
        column_ = colStart_;
        // In page mode (2) the column wraps but the page stays, until a command selects another.
        if (mode_ == 0 && ++page_ > pageEnd_) {
            page_ = pageStart_;
        }
    }
}

// A command byte: the opcode, or an argument of the one before.
void Ssd1306::command(uint8_t byte) {
    if (need_ > 0) {
        // need_ is at most 6, the size of args_. It is cleared before run(), so the next byte is
        // taken as an opcode.
        args_[have_++] = byte;
        if (have_ == need_) {
            need_ = 0;
            run(op_);
        }
        return;
    }
    op_ = byte;
    have_ = 0;
    switch (byte) {
        case 0x81:
        case 0x20:
        case 0xA8:
        case 0xD3:
        case 0xD5:
        case 0xD9:
        case 0xDA:
        case 0xDB:
        case 0x8D:
        case 0xAD:
            need_ = 1;
            return;
        case 0x21:
        case 0x22:
        case 0xA3:
            need_ = 2;
            return;
        case 0x29:
        case 0x2A:
            need_ = 5;
            return;
        case 0x26:
        case 0x27:
            need_ = 6;
            return;
        default:
            run(byte);
    }
}

void Ssd1306::run(uint8_t op) {
    if (op <= 0x0F) {
        // The column is set in two halves, each keeping the other: 0x05 then 0x12 gives 0x25,
        // column 37.
        column_ = (column_ & 0x70) | op;
    } else if (op <= 0x1F) {
        column_ = (column_ & 0x0F) | ((op & 0x07) << 4);
    } else if (op >= 0x40 && op <= 0x7F) {
        startLine_ = op & 0x3F;
        ++version_;
    } else if (op >= 0xB0 && op <= 0xB7) {
        page_ = op & 0x07;
    } else if (op >= 0xC0 && op <= 0xCF) {
        comReversed_ = (op & 0x08) != 0;
        ++version_;
    } else {
        switch (op) {
            case 0x81:
                contrast_ = args_[0];
                break;
            case 0x20:
                // The value 3 is treated as page addressing, so mode_ is 0, 1 or 2.
                mode_ = (args_[0] & 0x03) == 3 ? 2 : args_[0] & 0x03;
                break;
            case 0x21:
                colStart_ = args_[0] & 0x7F;
                colEnd_ = args_[1] & 0x7F;
                column_ = colStart_;
                break;
            case 0x22:
                pageStart_ = args_[0] & 0x07;
                pageEnd_ = args_[1] & 0x07;
                page_ = pageStart_;
                break;
            case 0xA8:
                multiplex_ = args_[0] & 0x3F;
                ++version_;
                break;
            case 0xD3:
                offset_ = args_[0] & 0x3F;
                ++version_;
                break;
            case 0xA0:
            case 0xA1:
                remap_ = op == 0xA1;
                ++version_;
                break;
            case 0xA4:
            case 0xA5:
                allOn_ = op == 0xA5;
                ++version_;
                break;
            case 0xA6:
            case 0xA7:
                inverse_ = op == 0xA7;
                ++version_;
                break;
            case 0xAE:
            case 0xAF:
                on_ = op == 0xAF;
                ++version_;
                break;
            default:
                break;  // timing, charge pump, scrolling, no-op: nothing to show
        }
    }
}

uint32_t Ssd1306::fingerprint() const {
    // The settings are folded in one after another, so equal memory under different settings
    // normally gives a different value. Contrast is left out, and the mask keeps the result
    // non-negative as an int32_t.
    uint32_t h = digest_;
    const int flags = (on_ ? 1 : 0) | (inverse_ ? 2 : 0) | (allOn_ ? 4 : 0) | (remap_ ? 8 : 0) |
                      (comReversed_ ? 16 : 0);
    for (int v : {flags, startLine_, offset_, multiplex_}) {
        h = (h ^ static_cast<uint32_t>(v)) * 16777619u;
    }
    return h & 0x7fffffff;
}

bool Ssd1306::ram(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
        return false;
    }
    return ((ram_[static_cast<size_t>(y / 8) * kWidth + static_cast<size_t>(x)] >> (y % 8)) & 1u) !=
           0;
}

bool Ssd1306::pixel(int x, int y) const {
    if (!on_ || x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
        return false;
    }
    if (allOn_) {
        return true;
    }
    const int seg = kWidth - 1 - x;
    const int com = kHeight - 1 - y;
    const int col = remap_ ? kWidth - 1 - seg : seg;
    const int line = ((comReversed_ ? kHeight - 1 - com : com) + offset_) % kHeight;
    if (line > multiplex_) {
        return false;
    }
    return ram(col, (line + startLine_) % kHeight) != inverse_;
}

Oled::Oled(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      address_(static_cast<uint8_t>(def.attrs.number("i2cAddress", 0x3C, 0, 127))) {
    if (def.type == "wokwi-ssd1306") {
        for (const char* name : {"DATA", "CLK", "DC", "RST", "CS", "3V3", "GND", "VIN"}) {
            addPin(name);
        }
    } else {
        for (const char* name : {"GND", "VCC", "SCL", "SDA"}) {
            addPin(name);
        }
    }
    // A setting command bumps the version even when it repeats the current value; trace() then
    // drops the unchanged fingerprint.
    oled_.onStop([this] {
        if (oled_.version() != traced_) {
            traced_ = oled_.version();
            trace(static_cast<int32_t>(oled_.fingerprint()));
        }
    });
    bench().attachI2c(address_, oled_);
}

Oled::~Oled() {
    // The body runs before oled_ is destroyed, so the address is released while the controller
    // still exists.
    bench().detachI2c(address_);
}

std::string Oled::pixels(int x, int y, int w, int h) const {
    std::string s;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            s += pixel(col, row) ? '#' : '.';
        }
        s += '\n';
    }
    return s;
}

size_t Oled::lit() const {
    size_t n = 0;
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            n += pixel(x, y) ? 1 : 0;
        }
    }
    return n;
}

std::string Oled::state() const {
    return oled_.on() ? std::to_string(lit()) + " pixels lit" : "off";
}

Image Oled::picture() const {
    DotGrid grid{width(), height(), 2, 0, false, {0xd8, 0xf0, 0xff}, {0x06, 0x08, 0x0c}, {0, 0, 0}};
    return renderDots(grid, [this](int x, int y) { return pixel(x, y) ? 1.0 : 0.0; });
}

}  // namespace norv::testbench
