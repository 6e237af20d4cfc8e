#include "parts/Oled.h"

#include "circuit/Circuit.h"

namespace norv::testbench {

namespace {

// The bytes of arguments each command takes.
int argumentsOf(uint8_t c) {
    switch (c) {
        case 0x20:  // addressing mode
        case 0x81:  // contrast
        case 0x8D:  // charge pump
        case 0xA8:  // multiplex ratio
        case 0xD3:  // display offset
        case 0xD5:  // clock
        case 0xD9:  // pre-charge
        case 0xDA:  // COM pins
        case 0xDB:  // VCOMH
            return 1;
        case 0x21:  // column window
        case 0x22:  // page window
        case 0xA3:  // vertical scroll area
            return 2;
        case 0x29:
        case 0x2A:
            return 5;
        case 0x26:
        case 0x27:
            return 6;
        default:
            return 0;
    }
}

}  // namespace

bool Ssd1306::pixel(int x, int y) const {
    if (!on_ || x < 0 || x > 127 || y < 0 || y > 63) {
        return false;
    }
    if (allOn_) {
        return true;
    }
    const int column = remap_ ? x : 127 - x;
    const int row = ((comReverse_ ? y : 63 - y) + startLine_) % 64;
    const bool lit =
        ((ram_[static_cast<size_t>(row / 8) * 128 + static_cast<size_t>(column)] >> (row % 8)) &
         1u) != 0;
    return lit != inverse_;
}

std::string Ssd1306::art() const {
    std::string out;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            out += pixel(x, y) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

bool Ssd1306::start(bool read) {
    expectControl_ = true;
    return !read;  // the I2C interface is write-only
}

bool Ssd1306::write(uint8_t byte) {
    ++writes_;
    if (expectControl_) {
        single_ = (byte & 0x80) != 0;
        dataStream_ = (byte & 0x40) != 0;
        expectControl_ = false;
        return true;
    }
    if (dataStream_) {
        data(byte);
    } else {
        command(byte);
    }
    if (single_) {
        expectControl_ = true;
    }
    return true;
}

void Ssd1306::command(uint8_t c) {
    if (args_ > 0) {
        switch (pending_) {
            case 0x20:
                mode_ = c & 0x03;
                break;
            case 0x21:
                (argIndex_ == 0 ? colStart_ : colEnd_) = c & 0x7F;
                column_ = colStart_;
                break;
            case 0x22:
                (argIndex_ == 0 ? pageStart_ : pageEnd_) = c & 0x07;
                page_ = pageStart_;
                break;
            default:
                break;
        }
        ++argIndex_;
        --args_;
        return;
    }
    pending_ = c;
    argIndex_ = 0;
    args_ = argumentsOf(c);
    if (args_ > 0) {
        return;
    }
    if (c == 0xAE || c == 0xAF) {
        on_ = c == 0xAF;
    } else if (c == 0xA6 || c == 0xA7) {
        inverse_ = c == 0xA7;
    } else if (c == 0xA4 || c == 0xA5) {
        allOn_ = c == 0xA5;
    } else if (c == 0xA0 || c == 0xA1) {
        remap_ = c == 0xA1;
    } else if (c == 0xC0 || c == 0xC8) {
        comReverse_ = c == 0xC8;
    } else if (c >= 0x40 && c <= 0x7F) {
        startLine_ = c & 0x3F;
    } else if (c >= 0xB0 && c <= 0xB7) {
        page_ = c & 0x07;
    } else if (c <= 0x0F) {
        column_ = (column_ & 0xF0) | c;
    } else if (c >= 0x10 && c <= 0x1F) {
        column_ = (column_ & 0x0F) | ((c & 0x07) << 4);
    }
}

void Ssd1306::data(uint8_t byte) {
    ram_[static_cast<size_t>(page_) * 128 + static_cast<size_t>(column_)] = byte;
    switch (mode_) {
        case 0:  // horizontal: along the column window, then the next page
            if (++column_ > colEnd_) {
                column_ = colStart_;
                page_ = page_ >= pageEnd_ ? pageStart_ : page_ + 1;
            }
            break;
        case 1:  // vertical: down the page window, then the next column
            if (++page_ > pageEnd_) {
                page_ = pageStart_;
                column_ = column_ >= colEnd_ ? colStart_ : column_ + 1;
            }
            break;
        default:  // page: along the page, wrapping within it
            column_ = (column_ + 1) & 0x7F;
            break;
    }
}

Oled::Oled(Circuit& circuit, const PartSpec& spec)
    : Part(circuit, spec),
      address_(static_cast<uint8_t>(spec.attrs.number("i2cAddress", 0x3C, 0, 127))) {
    if (spec.type == "wokwi-ssd1306") {
        for (const char* name : {"DATA", "CLK", "DC", "RST", "CS", "3V3", "GND", "VIN"}) {
            addPin(name);
        }
    } else {
        for (const char* name : {"GND", "VCC", "SCL", "SDA"}) {
            addPin(name);
        }
    }
    bench().attachI2c(address_, display_);
}

Oled::~Oled() {
    bench().detachI2c(address_);
}

}  // namespace norv::testbench
