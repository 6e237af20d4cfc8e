#include "parts/Board.h"

#include <math.h>

#include "Arduino.h"
#include "circuit/Circuit.h"
#include "parts/Registry.h"

namespace norv::testbench {

Board::Board(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      profile_(def.type == "wokwi-arduino-mega" ? "atmega2560" : "atmega328p"),
      byNumber_(256, -1) {
    const bool mega = def.type == "wokwi-arduino-mega";
    const bool nano = def.type == "wokwi-arduino-nano";
    const int digital = mega ? 54 : 14;
    const int analog = mega ? 16 : (nano ? 8 : 6);
    const auto add = [&](const std::string& name, int number, bool isAnalog, bool isDigital) {
        const Terminal t = addPin(name);
        byNumber_[number] = static_cast<int>(pins_.size());
        pins_.push_back(BoardPin{t, addDriver(t), static_cast<uint8_t>(number), isAnalog, isDigital,
                                 false, -1, 0, -1, -1, 0, false});
    };
    for (int n = 0; n < digital; ++n) {
        add(std::to_string(n), n, false, true);
    }
    for (int n = 0; n < analog; ++n) {
        // The Nano's A6 and A7 are analog inputs only.
        add("A" + std::to_string(n), digital + n, true, n < 6 || mega);
    }
    // Rails: every ground pin is one net, every 5 V pin another.
    const Terminal ground = addPin("GND");
    nets().drive(addDriver(ground), Drive::level(false));
    for (int n = 1; n <= 5; ++n) {
        alias("GND." + std::to_string(n), ground);
    }
    const Terminal five = addPin("5V");
    nets().drive(addDriver(five), Drive::level(true));
    for (const char* name : {"VIN", "IOREF", "5V.1", "5V.2"}) {
        alias(name, five);
    }
    const Terminal three = addPin("3.3V");
    nets().drive(addDriver(three), Drive::volt(3.3));
    addPin("AREF");
    addPin("RESET");
}

Board::~Board() {
    bench().watchPins(nullptr);
}

int Board::benchPin(const std::string& name) const {
    const Terminal t = pin(name);
    for (const BoardPin& p : pins_) {
        if (p.terminal == t) {
            return p.number;
        }
    }
    return -1;
}

int Board::benchPinOn(Terminal t) const {
    for (const BoardPin& p : pins_) {
        if (nets().net(p.terminal) == nets().net(t)) {
            return p.number;
        }
    }
    return -1;
}

void Board::started() {
    std::vector<int> terminalsPerNet(nets().netCount(), 0);
    for (size_t t = 0; t < nets().terminalCount(); ++t) {
        ++terminalsPerNet[nets().net(static_cast<Terminal>(t))];
    }
    for (BoardPin& p : pins_) {
        p.bound = terminalsPerNet[nets().net(p.terminal)] > 1;
        if (p.bound) {
            BoardPin* pp = &p;
            nets().listen(p.terminal, [this, pp] { push(*pp); });
        }
    }
    bench().watchPins([this](const Entry& e) { programChanged(e); });
    for (BoardPin& p : pins_) {
        if (p.bound) {
            const Pin& pin = bench().pin(p.number);
            p.mode = pin.mode();
            p.level = pin.level();
            p.pullUp = pin.pullUp();
            p.duty = pin.duty();
            update(p);
            push(p);
        }
    }
}

void Board::programChanged(const Entry& e) {
    const int index = byNumber_[e.where];
    if (index < 0 || !pins_[index].bound) {
        return;
    }
    BoardPin& p = pins_[index];
    switch (e.kind) {
        case Entry::Mode:
            p.mode = e.value;
            if (e.value == INPUT_PULLUP) {
                p.pullUp = true;
            } else if (e.value == INPUT) {
                p.pullUp = false;
            } else if (e.value == OUTPUT && p.pullUp) {
                p.level = 1;
            }
            break;
        case Entry::Digital:
            p.duty = -1;
            p.level = e.value;
            if (p.mode != OUTPUT) {
                p.pullUp = e.value != 0;
            }
            break;
        case Entry::Pwm:
            p.duty = e.value;
            break;
        case Entry::Tone:
            p.tone = static_cast<unsigned>(e.value);
            break;
        case Entry::Servo:
            p.servo = e.value;
            break;
        default:
            break;
    }
    update(p);
    // An input now reads its net again.
    if (e.kind == Entry::Mode) {
        push(p);
    }
}

// What the program makes of the pin, as a drive: an output (pinMode OUTPUT, or a pin a PWM
// duty, a tone or a servo drives, which a board's runtime makes an output) drives its level;
// an input with its pull-up pulls up; any other input drives nothing.
void Board::update(const BoardPin& p) {
    Drive d;
    const bool output = p.mode == OUTPUT || p.duty >= 0 || p.tone > 0 || p.servo >= 0;
    if (output) {
        if (p.duty >= 0 && p.duty < 255) {
            d = Drive::volt(kSupplyVolts * p.duty / 255.0);
        } else {
            d = Drive::level(p.duty == 255 || (p.duty < 0 && p.level != 0));
        }
        d.duty = p.duty;
        d.tone = p.tone;
        d.servo = p.servo;
    } else if (p.pullUp) {
        d = Drive::pull(kSupplyVolts, kPullUpOhms);
    }
    nets().drive(p.driver, d);
}

void Board::push(BoardPin& p) {
    Pin& pin = bench().pin(p.number);
    if (p.mode == OUTPUT) {
        return;
    }
    const Level& l = level(p.terminal);
    if (p.analog) {
        const double v = l.driven ? l.volts : 0.0;
        pin.setAnalog(static_cast<int>(lround(v / kSupplyVolts * 1023.0)));
    }
    if (p.digital) {
        pin.set(l.high() ? 1 : 0);
    }
}

}  // namespace norv::testbench
