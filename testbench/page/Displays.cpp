/*
 * Feeds the I2C entries of one address into an LcdBackpack of its own, on a Clock moved to each
 * entry's time, and renders a picture for each look that lasted. For each entry the order matters:
 * first the look standing until then is judged and perhaps rendered, then the clock and the model
 * move on, then the new look is compared with the old. Looks are compared as strings, and
 * rendering happens only when a picture is kept.
 */
#include "page/Displays.h"

#include <stdio.h>

#include <string>

#include "Time.h"
#include "devices/CharacterLcd.h"

namespace norv::testbench {

namespace {

// What the glass shows, as text: cheap to make for every byte, unlike a picture.
std::string look(const LcdBackpack& backpack) {
    const CharacterLcd& lcd = backpack.lcd();
    std::string s = lcd.text();
    int row = -1;
    int column = -1;
    const bool cursor = lcd.cursorCell(row, column);
    // One bit for each flag: a lit display with its backlight on and no cursor or blink gives 1 |
    // 8 = 9.
    s += static_cast<char>((lcd.displayOn() ? 1 : 0) | (lcd.cursorOn() ? 2 : 0) |
                           (lcd.blinkOn() ? 4 : 0) | (backpack.backlight() ? 8 : 0) |
                           (cursor ? 16 : 0));
    s += static_cast<char>(row);
    s += static_cast<char>(column);
    // Redefining a custom glyph changes cells that already show it while the text stays the same,
    // so the glyph memory counts as part of the look.
    for (size_t i = 0; i < 64; ++i) {
        s += static_cast<char>(lcd.cgram(i));
    }
    return s;
}

}  // namespace

std::vector<PagePicture> lcdBackpackPictures(const Trace& trace, uint8_t address, int columns,
                                             int rows, const LcdLook& style,
                                             const ReplayLimits& limits) {
    Clock clock;
    LcdBackpack backpack(columns, rows);
    char name[32];
    snprintf(name, sizeof name, "LCD at 0x%02X", address);
    std::vector<PagePicture> pictures;
    std::string shown;    // the look of the last picture kept
    std::string current;  // the look now, since `since`
    uint64_t since = 0;
    bool started = false;
    const auto keep = [&](uint64_t time) {
        LcdLook l = style;
        l.backlight = backpack.backlight();
        // Zero has to leave here: the test below would hold for an empty vector, and back() needs
        // an element.
        if (limits.pictures == 0) {
            return;
        }
        if (pictures.size() >= limits.pictures) {
            pictures.back() = PagePicture{time, name, renderLcd(backpack.lcd(), l)};
        } else {
            pictures.push_back(PagePicture{time, name, renderLcd(backpack.lcd(), l)});
        }
        shown = current;
    };
    bool acknowledged = false;
    for (const Entry& e : trace.entries()) {
        // The range test takes in the I2C kinds as one run of enum values, from I2cStart to
        // I2cEnd.
        if (e.where != address || e.kind < Entry::I2cStart || e.kind > Entry::I2cEnd) {
            continue;
        }
        // Must come before the clock and the model move, because keep() renders the model as it
        // stands. With a hold of 20000, a look since 1000 is kept if the next entry is at 21000
        // and passed over if it is at 20999.
        if (started && current != shown && e.time - since >= limits.hold) {
            keep(since);
        }
        clock.runTo(e.time);
        switch (e.kind) {
            case Entry::I2cStart:
                // Bit 1 of the value marks a refused start; the bytes after it then stay away from
                // the model until a start is acknowledged.
                acknowledged = (e.value & 2) == 0;
                if (acknowledged) {
                    backpack.start((e.value & 1) != 0);
                    backpack.lcd().setClock(&clock);
                }
                break;
            case Entry::I2cTx:
                // A byte the model refused was still offered to it, as on the bus.
                if (acknowledged) {
                    backpack.write(static_cast<uint8_t>(e.value));
                }
                break;
            case Entry::I2cRx:
                if (acknowledged) {
                    backpack.read();  // a read moves the controller's address counter
                }
                break;
            default:
                break;
        }
        started = true;
        const std::string now = look(backpack);
        if (now != current) {
            current = now;
            since = e.time;
        }
    }
    if (started && current != shown) {
        keep(since);
    }
    return pictures;
}

}  // namespace norv::testbench
