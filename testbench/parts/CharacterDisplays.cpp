/*
 * Connects an LCD controller model to the circuit in one of two ways. The constructor creates
 * either the I2C backpack or the bare controller, and lcd() relies on one of them being there.
 * With the bare controller, a change on a control or data line runs changed(), which samples the
 * lines together, passes them to the model and answers reads on the data lines. picture() renders
 * the controller's contents with the stored colours and the present backlight.
 */
#include "parts/CharacterDisplays.h"

#include "circuit/Circuit.h"

namespace norv::testbench {

namespace {

// A short fingerprint of the display's text, the part's state in the trace.
int32_t fingerprint(const std::string& text) {
    uint32_t h = 2166136261u;
    for (char c : text) {
        // The multiplication wraps, which is well defined for unsigned values, and makes the
        // result depend on the order of the characters.
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    // Clearing the top bit keeps the traced value from being negative.
    return static_cast<int32_t>(h & 0x7fffffff);
}

}  // namespace

CharacterDisplay::CharacterDisplay(Circuit& circuit, const PartSpec& def) : Part(circuit, def) {
    const bool big = def.type == "wokwi-lcd2004";
    const int columns = big ? 20 : 16;
    const int rows = big ? 4 : 2;
    const std::string ink = def.attrs.text("color", "black");
    const std::string glass = def.attrs.text("background", "green");
    if (!look_.setColours(ink, glass)) {
        // Tries the ink again on a green glass to find which attribute to name: if that works, the
        // background was at fault. When both are bad, "color" is reported.
        def.attrs.fail(LcdLook().setColours(ink, "green") ? "background" : "color",
                       "a colour the module comes in: green, blue, yellow, white, red or black");
    }
    if (def.attrs.choice("pins", {"full", "i2c"}) == "i2c") {
        address_ = static_cast<uint8_t>(def.attrs.number("i2cAddress", 0x27, 0, 127));
        backpack_ = std::make_unique<LcdBackpack>(columns, rows);
        for (const char* name : {"GND", "VCC", "SDA", "SCL"}) {
            addPin(name);
        }
        bench().attachI2c(address_, *backpack_);
        // The backpack gets its data over the bus, so the parallel pins and their listeners are
        // not made and `lcd_` stays null.
        return;
    }
    lcd_ = std::make_unique<CharacterLcd>(columns, rows, nullptr);
    for (const char* name : {"VSS", "VDD", "V0", "K"}) {
        addPin(name);
    }
    anode_ = addPin("A");
    rs_ = addPin("RS");
    rw_ = addPin("RW");
    e_ = addPin("E");
    for (int i = 0; i < 8; ++i) {
        data_[i] = addPin("D" + std::to_string(i));
        drivers_[i] = addDriver(data_[i]);
        nets().listen(data_[i], [this] { changed(); });
    }
    for (Terminal t : {rs_, rw_, e_}) {
        nets().listen(t, [this] { changed(); });
    }
}

CharacterDisplay::~CharacterDisplay() {
    if (backpack_) {
        bench().detachI2c(address_);
    }
}

void CharacterDisplay::changed() {
    if (!lcd_ || inChange_) {
        return;
    }
    // The controller's own drive of the data lines changes them again: heard once.
    inChange_ = true;
    // Lowers the flag however the function is left, an exception included; a flag left up would
    // make the display ignore later changes.
    struct Lower {
        bool& flag;
        ~Lower() { flag = false; }
    } lower{inChange_};
    lcd_->setClock(&bench().clock());
    uint8_t data = 0;
    for (int i = 0; i < 8; ++i) {
        // D0 is bit 0, so D3 alone high gives 0x08.
        data = static_cast<uint8_t>(data | (level(data_[i]).high() ? 1u << i : 0u));
    }
    const bool rw = level(rw_).high();
    const bool e = level(e_).high();
    lcd_->pins(level(rs_).high(), rw, e, data);
    // Read after pins(), so it reflects the levels just passed in.
    const uint8_t out = lcd_->driven();
    for (int i = 0; i < 8; ++i) {
        // The data lines are driven while RW and E are both high and released otherwise, leaving
        // them to the program for writes.
        nets().drive(drivers_[i], rw && e ? Drive::level((out >> i) & 1u) : Drive::off());
    }
    // The controller latches on the falling edge of E.
    if (eWas_ && !e) {
        trace(fingerprint(lcd_->text()));
    }
    eWas_ = e;
}

Image CharacterDisplay::picture() const {
    // Works on a copy, so the backlight found now does not alter the stored look. An anode that
    // nothing drives leaves the look's own setting.
    LcdLook look = look_;
    if (backpack_) {
        look.backlight = backpack_->backlight();
    } else if (level(anode_).driven) {
        look.backlight = level(anode_).high();
    }
    return renderLcd(lcd(), look);
}

}  // namespace norv::testbench
