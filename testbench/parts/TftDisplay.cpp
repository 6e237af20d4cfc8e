/*
 * Emulates a colour TFT: bytes become commands, parameters or pixels, and the stored picture is
 * read back as a person would see it. Bytes come from the SPI bus through Link, or bit by bit
 * through clocked(), which hands whole ones to Link::write(); D/C then picks command() or data().
 * Ili9341 keeps the window and address counters that pixel() and answer() share, and counts
 * visible changes in version_. TftDisplay checks that count after a reset, a stop or a rising CS
 * and traces a fingerprint. started() must run before the bus can reach the display.
 */
#include "parts/TftDisplay.h"

#include <initializer_list>
#include <utility>

#include "circuit/Circuit.h"
#include "parts/Board.h"
#include "parts/MemoryDigest.h"

namespace norv::testbench {

namespace {

// RGB565 to the memory's 18 bits: red and blue take their top bit again as their lowest.
uint32_t from565(unsigned high, unsigned low) {
    const unsigned v = high << 8 | low;
    const unsigned r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
    // Repeating the top bit keeps full scale at full scale: red 31 becomes 62 | 1 = 63, red 16
    // becomes 32 | 1 = 33, and 0 stays 0.
    return (r << 1 | r >> 4) << 12 | g << 6 | (b << 1 | b >> 4);
}

uint32_t from666(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0] >> 2) << 12 | static_cast<uint32_t>(bytes[1] >> 2) << 6 |
           static_cast<uint32_t>(bytes[2] >> 2);
}

uint8_t eightBits(uint32_t six) {
    return static_cast<uint8_t>(six << 2 | six >> 4);
}

constexpr size_t kCells = static_cast<size_t>(Ili9341::kColumns) * Ili9341::kRows;

}  // namespace

Ili9341::Ili9341() : ram_(kCells, 0) {
    // The digest is the XOR of one hash per cell, so it starts from the hashes of the zeroed
    // cells; pixel() can then exchange single hashes without going over the memory again.
    for (size_t i = 0; i < kCells; ++i) {
        digest_ ^= cellHash(i, 0);
    }
}

// Leaves ram_, digest_ and pixelsWritten_ alone. version_ goes up rather than back to zero, so a
// comparison with the last traced version notices the reset.
void Ili9341::reset() {
    op_ = 0;
    have_ = 0;
    partBytes_ = 0;
    madctl_ = 0;
    colmod_ = 0x66;
    bits_ = 18;
    sc_ = 0;
    ec_ = kColumns - 1;
    sp_ = 0;
    ep_ = kRows - 1;
    column_ = page_ = 0;
    asleep_ = true;
    on_ = inverted_ = idle_ = partial_ = scrolling_ = false;
    tfa_ = 0;
    vsa_ = kRows;
    bfa_ = 0;
    vsp_ = 0;
    replyLength_ = replied_ = 0;
    readingMemory_ = false;
    ++version_;
}

void Ili9341::command(uint8_t op) {
    // A new command drops what the last one left unfinished: parameters short of their number,
    // part of a pixel, unread reply bytes.
    op_ = op;
    have_ = 0;
    partBytes_ = 0;
    replyLength_ = replied_ = 0;
    readingMemory_ = false;
    const auto reply = [this](std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) {
            reply_[replyLength_++] = b;
        }
    };
    switch (op) {
        case 0x01:
            reset();
            break;
        case 0x0A:
            reply({static_cast<uint8_t>((asleep_ ? 0 : 0x90) | (idle_ ? 0x40 : 0) |
                                        (partial_ ? 0x20 : 0x08) | (on_ ? 0x04 : 0))});
            break;
        case 0x0B:
            reply({static_cast<uint8_t>(madctl_ & 0xFC)});
            break;
        case 0x0C:
            reply({colmod_});
            break;
        case 0x0D:
            reply({static_cast<uint8_t>(inverted_ ? 0x20 : 0)});
            break;
        case 0x0F:
            reply({static_cast<uint8_t>(asleep_ ? 0 : 0xC0)});
            break;
        case 0xD3:
            reply({0x00, 0x00, 0x93, 0x41});  // a dummy byte, then the version and the model
            break;
        case 0x10:
        case 0x11:
            asleep_ = op == 0x10;
            ++version_;
            break;
        case 0x12:
        case 0x13:
            partial_ = op == 0x12;
            scrolling_ = false;
            ++version_;
            break;
        case 0x20:
        case 0x21:
            inverted_ = op == 0x21;
            ++version_;
            break;
        case 0x28:
        case 0x29:
            on_ = op == 0x29;
            ++version_;
            break;
        case 0x2C:
        case 0x2E:
            // The counters go to the window's start here, not when the window is set. 0x3C and
            // 0x3E leave them alone, so a transfer can carry on after other commands.
            column_ = sc_;
            page_ = sp_;
            readingMemory_ = op == 0x2E;
            memoryByte_ = 3;
            break;
        case 0x3E:
            readingMemory_ = true;
            memoryByte_ = 3;
            break;
        case 0x38:
        case 0x39:
            idle_ = op == 0x39;
            ++version_;
            break;
        default:
            break;
    }
    if (readingMemory_) {
        reply({0x00});  // the dummy byte before the first pixel
    }
}

void Ili9341::data(uint8_t byte) {
    if (op_ == 0x2C || op_ == 0x3C) {
        // The count is kept in a local: a reload of the member just stored stalls each byte.
        const int have = partBytes_ + 1;
        part_[have - 1] = byte;
        if (have < (bits_ == 16 ? 2 : 3)) {
            partBytes_ = have;
        } else {
            partBytes_ = 0;
            pixel(bits_ == 16 ? from565(part_[0], part_[1]) : from666(part_));
        }
        return;
    }
    if (have_ < static_cast<int>(sizeof params_)) {
        params_[have_++] = byte;
        run();
    }
}

void Ili9341::data(const uint8_t* bytes, size_t n) {
    if ((op_ != 0x2C && op_ != 0x3C) || bits_ != 16) {
        for (size_t i = 0; i < n; ++i) {
            data(bytes[i]);
        }
        return;
    }
    size_t i = 0;
    // An earlier call may have ended inside a pixel. Sent as three bytes and then one, two pixels
    // still come out: the third byte waits in part_[0] and is joined to the next call's first.
    if (partBytes_ == 1 && n > 0) {
        partBytes_ = 0;
        pixel(from565(part_[0], bytes[i++]));
    }
    for (; i + 1 < n; i += 2) {
        pixel(from565(bytes[i], bytes[i + 1]));
    }
    if (i < n) {
        part_[0] = bytes[i];
        partBytes_ = 1;
    }
}

// A parameter arrived: the command acts once it has all it needs.
void Ili9341::run() {
    const auto word = [this](int k) { return params_[k] << 8 | params_[k + 1]; };
    switch (op_) {
        case 0x2A:
            // Waiting for the exact count changes both ends of the window together. version_ stays
            // as it is, since moving the window alters nothing on the glass.
            if (have_ == 4) {
                sc_ = word(0);
                ec_ = word(2);
            }
            break;
        case 0x2B:
            if (have_ == 4) {
                sp_ = word(0);
                ep_ = word(2);
            }
            break;
        case 0x33:
            if (have_ == 6) {
                tfa_ = word(0);
                vsa_ = word(2);
                bfa_ = word(4);
                ++version_;
            }
            break;
        case 0x37:
            if (have_ == 2) {
                vsp_ = word(0);
                scrolling_ = true;
                ++version_;
            }
            break;
        // Cells already written stay where they are: the orientation bits steer later pixels and
        // reads, while BGR recolours the whole glass.
        case 0x36:
            madctl_ = params_[0];
            ++version_;
            break;
        case 0x3A:
            colmod_ = params_[0];
            if ((colmod_ & 0x07) == 0x05) {
                bits_ = 16;
            } else if ((colmod_ & 0x07) == 0x06) {
                bits_ = 18;
            }
            break;
        default:
            break;  // settings that change nothing a person sees
    }
}

// Turns the counters into a memory cell. With MV alone, column 5 and page 10 give a = 10, b = 5
// and cell 5 * 240 + 10 = 1210. A position outside the memory stores nothing but is still counted
// and still moves the counters.
void Ili9341::pixel(uint32_t rgb666) {
    ++pixelsWritten_;
    int a = column_;
    int b = page_;
    if ((madctl_ & kMv) != 0) {
        std::swap(a, b);
    }
    if (a >= 0 && a < kColumns && b >= 0 && b < kRows) {
        // Mirroring follows the exchange, so MX flips the 240 side and MY the 320 side. With MX
        // alone, column 0 lands in cell 239 of its row, which ram() shows at x = 0.
        if ((madctl_ & kMx) != 0) {
            a = kColumns - 1 - a;
        }
        if ((madctl_ & kMy) != 0) {
            b = kRows - 1 - b;
        }
        const size_t index = static_cast<size_t>(b) * kColumns + static_cast<size_t>(a);
        uint32_t& cell = ram_[index];
        // Rewriting the same colour must not raise version_, or an unchanged picture would be
        // traced again. XOR with the old hash takes it out of the digest.
        if (cell != rgb666) {
            digest_ ^= cellHash(index, cell) ^ cellHash(index, rgb666);
            cell = rgb666;
            ++version_;
        }
    }
    advance();
}

// The column moves first; past the window's end column the page moves on, and past its end
// page the counters go back to the window's start.
void Ili9341::advance() {
    if (++column_ <= ec_) {
        return;
    }
    column_ = sc_;
    if (++page_ > ep_) {
        page_ = sp_;
    }
}

uint8_t Ili9341::answer() {
    if (replied_ < replyLength_) {
        return reply_[replied_++];
    }
    if (!readingMemory_) {
        return 0xFF;  // MISO not driven
    }
    // Three means the last pixel is used up. The counters advance as a pixel is loaded, not after
    // its third byte; a position outside the memory reads as black.
    if (memoryByte_ == 3) {
        int a = column_;
        int b = page_;
        if ((madctl_ & kMv) != 0) {
            std::swap(a, b);
        }
        uint32_t v = 0;
        if (a >= 0 && a < kColumns && b >= 0 && b < kRows) {
            a = (madctl_ & kMx) != 0 ? kColumns - 1 - a : a;
            b = (madctl_ & kMy) != 0 ? kRows - 1 - b : b;
            v = ram_[static_cast<size_t>(b) * kColumns + static_cast<size_t>(a)];
        }
        memoryBytes_[0] = static_cast<uint8_t>((v >> 12) << 2);
        memoryBytes_[1] = static_cast<uint8_t>(((v >> 6) & 0x3F) << 2);
        memoryBytes_[2] = static_cast<uint8_t>((v & 0x3F) << 2);
        memoryByte_ = 0;
        advance();
    }
    return memoryBytes_[memoryByte_++];
}

// Gives the memory row shown at a panel row. With tfa_ 20, vsa_ 280, bfa_ 20 and vsp_ 50, panel
// row 20 shows row 20 + 30 % 280 = 50 and row 299 shows 20 + 309 % 280 = 49. Fixed rows map to
// themselves, and an empty area is turned away before the modulo could divide by zero.
int Ili9341::memoryRow(int panelRow) const {
    if (!scrolling_ || tfa_ + vsa_ + bfa_ != kRows || vsa_ <= 0 || panelRow < tfa_ ||
        panelRow >= tfa_ + vsa_) {
        return panelRow;
    }
    const int start = vsp_ < tfa_ || vsp_ >= tfa_ + vsa_ ? tfa_ : vsp_;
    return tfa_ + (panelRow - tfa_ + start - tfa_) % vsa_;
}

uint32_t Ili9341::ram(int x, int y) const {
    if (x < 0 || y < 0 || x >= kColumns || y >= kRows) {
        return 0;
    }
    return ram_[static_cast<size_t>(y) * kColumns + static_cast<size_t>(kColumns - 1 - x)];
}

Rgb Ili9341::glass(int x, int y) const {
    if (asleep_ || !on_ || x < 0 || y < 0 || x >= kColumns || y >= kRows) {
        return {0xFF, 0xFF, 0xFF};
    }
    uint32_t v = ram(x, memoryRow(y));
    uint32_t first = v >> 12, green = (v >> 6) & 0x3F, last = v & 0x3F;
    if (inverted_) {
        first ^= 0x3F;
        green ^= 0x3F;
        last ^= 0x3F;
    }
    // Idle mode keeps the top bit of a colour: 40 becomes 63 and 20 becomes 0. Inversion comes
    // first, so an inverted 40 is 23 and ends as 0.
    if (idle_) {
        first = (first & 0x20) != 0 ? 0x3F : 0;
        green = (green & 0x20) != 0 ? 0x3F : 0;
        last = (last & 0x20) != 0 ? 0x3F : 0;
    }
    // The panel's colour filter is BGR: the data's first field reaches red only through BGR.
    if ((madctl_ & kBgr) == 0) {
        std::swap(first, last);
    }
    return {eightBits(first), eightBits(green), eightBits(last)};
}

// BGR is masked out, so 0x48 is rotation 0 just as 0x40 is. After a reset MADCTL is 0, which gives
// -1.
int Ili9341::rotation() const {
    switch (madctl_ & (kMy | kMx | kMv)) {
        case kMx:
            return 0;
        case kMv:
            return 1;
        case kMy:
            return 2;
        case kMy | kMx | kMv:
            return 3;
        default:
            return -1;
    }
}

uint32_t Ili9341::fingerprint() const {
    uint32_t h = digest_;
    // BGR moves up from 8 to 32 to stay clear of the idle and scrolling bits. The orientation bits
    // are left out, as they change nothing already on the glass.
    const int flags = (on_ ? 1 : 0) | (asleep_ ? 2 : 0) | (inverted_ ? 4 : 0) | (idle_ ? 8 : 0) |
                      (scrolling_ ? 16 : 0) | (madctl_ & kBgr) << 2;
    for (int v : {flags, tfa_, vsa_, vsp_}) {
        h = (h ^ static_cast<uint32_t>(v)) * 16777619u;
    }
    return h & 0x7fffffff;
}

// A command byte clocks nothing out; a data byte clocks out what a read has to give. Held in
// reset, the controller takes nothing.
uint8_t TftDisplay::Link::transfer(uint8_t out) {
    if (tft_.inReset_) {
        return 0xFF;
    }
    if (!tft_.dataMode()) {
        tft_.tft_.command(out);
        return 0xFF;
    }
    const uint8_t in = tft_.tft_.answer();
    tft_.tft_.data(out);
    return in;
}

void TftDisplay::Link::transferBytes(uint8_t* bytes, size_t n) {
    // The short cut holds for pixel writes because no reply is pending then, so byte-by-byte
    // answers would be 0xFF throughout. D/C is read once for the whole block.
    if (tft_.inReset_ || !tft_.dataMode() || !tft_.tft_.writing()) {
        Device::transferBytes(bytes, n);
        return;
    }
    tft_.tft_.data(bytes, n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = 0xFF;
    }
}

bool TftDisplay::Link::write(uint8_t byte) {
    if (tft_.inReset_) {
        return true;
    }
    if (tft_.dataMode()) {
        tft_.tft_.data(byte);
    } else {
        tft_.tft_.command(byte);
    }
    return true;
}

void TftDisplay::Link::stop() {
    tft_.traceIfChanged();
}

TftDisplay::TftDisplay(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      link_(*this),
      cs_(addPin("CS")),
      dc_(addPin("D/C")),
      rst_(addPin("RST")),
      mosi_(addPin("MOSI")),
      sck_(addPin("SCK")),
      swap_(def.attrs.flag("swapXY")),
      flipX_(def.attrs.flag("flipHorizontal")),
      flipY_(def.attrs.flag("flipVertical")) {
    for (const char* name : {"VCC", "GND", "LED", "MISO"}) {
        addPin(name);
    }
    // A reset while RST is driven low (an unwired RST floats, and the module's pull-up keeps it
    // high).
    nets().listen(rst_, [this] {
        const bool low = level(rst_).low();
        // Acts as RST goes low, so a long low resets once; inReset_ then makes Link drop bytes
        // until RST is no longer low.
        if (low && !inReset_) {
            tft_.reset();
            traceIfChanged();
        }
        inReset_ = low;
    });
    nets().listen(sck_, [this] { clocked(); });
    nets().listen(cs_, [this] { clocked(); });
}

// Bits clocked on the pins: a whole byte goes to the controller as the bus's bytes do. Raising
// CS drops a byte not yet whole.
void TftDisplay::clocked() {
    const bool sck = level(sck_).high();
    const bool selected = !level(cs_).high();
    if (selected && sck && !sckWas_) {
        // shift_ needs no clearing: eight new bits push out all the old ones, even after a byte
        // cut short.
        shift_ = static_cast<uint8_t>(shift_ << 1 | (level(mosi_).high() ? 1u : 0u));
        if (++bits_ == 8) {
            bits_ = 0;
            link_.write(shift_);
        }
    }
    if (!selected && !csWas_) {
        bits_ = 0;
        traceIfChanged();
    }
    sckWas_ = sck;
    csWas_ = !selected;
}

void TftDisplay::started() {
    if (const Board* board = circuit().board()) {
        chipSelect_ = board->benchPinOn(cs_);
    }
    // A negative pin means the bus cannot select the display. With CS held low it still works from
    // its pins; otherwise the wiring is reported as an error.
    if (chipSelect_ >= 0) {
        bench().attachSpi(static_cast<uint8_t>(chipSelect_), link_);
    } else if (!level(cs_).low()) {
        throw FormatError(id() + " (" + type() +
                          "): its CS is wired to no pin of the board and not to ground; the "
                          "bench's SPI selects a device by its chip-select pin");
    }
}

void TftDisplay::traceIfChanged() {
    if (tft_.version() != traced_) {
        traced_ = tft_.version();
        trace(static_cast<int32_t>(tft_.fingerprint()));
    }
}

// Goes from the seen position back to the panel. The flips use the seen width and height, so they
// come before the exchange: with swapXY and flipHorizontal, (0, 0) becomes x = 319 and reads
// glass(0, 319). Outside the picture it gives black, where glass() gives white.
Rgb TftDisplay::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) {
        return {0, 0, 0};
    }
    if (flipX_) {
        x = width() - 1 - x;
    }
    if (flipY_) {
        y = height() - 1 - y;
    }
    return swap_ ? tft_.glass(y, x) : tft_.glass(x, y);
}

Image TftDisplay::picture() const {
    Image image(width(), height());
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            image.set(x, y, pixel(x, y));
        }
    }
    return image;
}

std::string TftDisplay::state() const {
    if (tft_.asleep()) {
        return "asleep";
    }
    if (!tft_.on()) {
        return "off";
    }
    return "on, rotation " + std::to_string(tft_.rotation()) + ", " +
           std::to_string(tft_.pixelsWritten()) + " pixels written";
}

}  // namespace norv::testbench
