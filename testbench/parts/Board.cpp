/*
 * Joins the bench's pins to the circuit's nets in both directions. The constructor makes a
 * terminal and a driver per board pin and drives the rails; started() then binds the pins that
 * share a net with another terminal, so the wiring must be complete by then. A change by the
 * program arrives in programChanged(), which updates the pin's mirrored state and has update()
 * turn it into a drive. A change on a net arrives in push(), which hands the level or the scaled
 * voltage to the bench's pin. The static functions answer from the type name alone, with the same
 * pin numbering as the constructor.
 */
#include "parts/Board.h"

#include <math.h>

#include "Arduino.h"
#include "circuit/Circuit.h"
#include "parts/Registry.h"

namespace norv::testbench {

namespace {

// The digital and analog pin counts of a board type.
struct Layout {
    bool mega;
    int digital;
    int analog;
};
Layout layout(const std::string& type) {
    const bool mega = type == "wokwi-arduino-mega";
    // Analog pins are numbered after the digital ones, so A0 is 14 on the Uno and Nano and 54 on
    // the Mega. A type that is neither Mega nor Nano gets the Uno's counts.
    return Layout{mega, mega ? 54 : 14, mega ? 16 : (type == "wokwi-arduino-nano" ? 8 : 6)};
}

// A decimal number of at most three digits, or -1.
int decimal(const std::string& text) {
    // The length limit also keeps std::stoi from overflowing and throwing.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(text);
}

}  // namespace

Board::Board(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      profile_(def.type == "wokwi-arduino-mega" ? "atmega2560" : "atmega328p"),
      byNumber_(256, -1) {
    const auto [mega, digital, analog] = layout(def.type);
    const auto add = [&](const std::string& name, int number, bool isAnalog, bool isDigital) {
        const Terminal t = addPin(name);
        // Taken before push_back, so the size is the index the new pin is about to get.
        byNumber_[number] = static_cast<int>(pins_.size());
        // -1 stands for no duty and no servo, because 0 is a real value for both; a tone of 0
        // means none. The mode is -1 until started() copies the bench's.
        pins_.push_back(BoardPin{t, addDriver(t), static_cast<uint8_t>(number), isAnalog, isDigital,
                                 false, -1, 0, -1, -1, 0, false, nullptr});
    };
    for (int n = 0; n < digital; ++n) {
        add(std::to_string(n), n, false, true);
    }
    for (int n = 0; n < analog; ++n) {
        // The Nano's A6 and A7 are analog inputs only.
        add("A" + std::to_string(n), digital + n, true, n < 6 || mega);
    }
    // Rails: every ground pin is one net, every 5 V pin another.
    if (mega) {
        // The I2C pins' names on the header beside AREF.
        alias("SDA", pin("20"));
        alias("SCL", pin("21"));
    }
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
    // These two exist so that wires can name them; the board puts no drive on them.
    addPin("AREF");
    addPin("RESET");
}

Board::~Board() {
    // The watcher holds `this`, so it is removed before the board goes away.
    bench().watchPins(nullptr);
}

int Board::benchPin(const std::string& name) const {
    // Compares terminals instead of names. A rail's terminal belongs to no BoardPin and gives -1.
    const Terminal t = pin(name);
    for (const BoardPin& p : pins_) {
        if (p.terminal == t) {
            return p.number;
        }
    }
    return -1;
}

int Board::benchPinOn(Terminal t) const {
    // Compares nets, so a wire between the two terminals is enough. If several board pins share
    // the net, the lowest number wins.
    for (const BoardPin& p : pins_) {
        if (nets().net(p.terminal) == nets().net(t)) {
            return p.number;
        }
    }
    return -1;
}

bool Board::isBoardType(const std::string& type) {
    return type == "wokwi-arduino-uno" || type == "wokwi-arduino-nano" ||
           type == "wokwi-arduino-mega";
}

int Board::pinNumber(const std::string& type, const std::string& name) {
    const Layout l = layout(type);
    if (l.mega && (name == "SDA" || name == "SCL")) {
        return name == "SDA" ? 20 : 21;
    }
    const bool analog = !name.empty() && name[0] == 'A';
    const std::string digits = analog ? name.substr(1) : name;
    const int n = decimal(digits);
    // Converting back to text refuses leading zeros: "07" parses as 7 but does not match "7". The
    // limit depends on the type: "A7" is 14 + 7 = 21 on the Nano and -1 on the Uno.
    if (n < 0 || std::to_string(n) != digits || n >= (analog ? l.analog : l.digital)) {
        return -1;
    }
    return analog ? l.digital + n : n;
}

std::string Board::rail(const std::string& name) {
    if (name == "GND" ||
        (name.size() == 5 && name.compare(0, 4, "GND.") == 0 && name[4] >= '1' && name[4] <= '5')) {
        return "GND";
    }
    if (name == "5V" || name == "VIN" || name == "IOREF" || name == "5V.1" || name == "5V.2") {
        return "5V";
    }
    return name == "3.3V" ? "3.3V" : "";
}

Board::Role Board::role(const std::string& type, int pin, int* port) {
    const Layout l = layout(type);
    int p = -1;
    Role r = Role::Plain;
    if (pin == 0 || pin == 1) {
        p = 0;
        r = pin == 1 ? Role::Tx : Role::Rx;
    } else if (l.mega && pin >= 14 && pin <= 19) {
        // Serial3 on 14 (TX) and 15 (RX), Serial2 on 16 and 17, Serial1 on 18 and 19.
        p = 3 - (pin - 14) / 2;
        // Here the even pin of each pair transmits, the reverse of pins 0 and 1. The port comes
        // from integer division: pin 17 gives 3 - 3 / 2 = 2.
        r = pin % 2 == 0 ? Role::Tx : Role::Rx;
    } else if (l.mega ? pin == 20 : pin == l.digital + 4) {
        // On the smaller boards the bus is on A4 and A5, numbers 18 and 19, which on the Mega are
        // Serial1.
        r = Role::Sda;
    } else if (l.mega ? pin == 21 : pin == l.digital + 5) {
        r = Role::Scl;
    }
    if (port != nullptr) {
        *port = p;
    }
    return r;
}

void Board::started() {
    // Counts the terminals on each net. A board pin with nothing wired to it is alone on its net,
    // counts 1 and stays unbound.
    std::vector<int> terminalsPerNet(nets().netCount(), 0);
    for (size_t t = 0; t < nets().terminalCount(); ++t) {
        ++terminalsPerNet[nets().net(static_cast<Terminal>(t))];
    }
    for (BoardPin& p : pins_) {
        p.bound = terminalsPerNet[nets().net(p.terminal)] > 1;
        if (p.bound) {
            p.pin = &bench().pin(p.number);
            // The listener keeps a pointer into `pins_`, so the vector must not grow or be
            // reordered from here on.
            BoardPin* pp = &p;
            nets().listen(p.terminal, [this, pp] { push(*pp); });
        }
    }
    bench().watchPins([this](const Entry& e) { programChanged(e); });
    for (BoardPin& p : pins_) {
        if (p.bound) {
            // The watcher reports changes from now on; what the program's side already holds is
            // copied from the bench's pin.
            const Pin& pin = bench().pin(p.number);
            p.mode = pin.mode();
            p.level = pin.level();
            p.pullUp = pin.pullUp();
            p.duty = pin.duty();
            // Drives first and pushes second, so that an input with its pull-up reads a net that
            // already includes the pull-up.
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
            if (e.value == INPUT_PULLUP) {
                p.pullUp = true;
            } else if (e.value == INPUT) {
                p.pullUp = false;
            } else if (e.value == OUTPUT && p.mode != OUTPUT) {
                // On AVR one port bit holds both the output level and the input's pull-up, so a
                // pulled-up input starts as a high output. Repeating OUTPUT on an output leaves
                // its level alone, which is why `p.mode` is assigned after this test.
                p.level = p.pullUp ? 1 : 0;  // the latch the pull-up was kept in
            }
            p.mode = e.value;
            break;
        case Entry::Digital:
            // A digital write ends PWM on the pin; with a duty left in place update() would go on
            // ignoring the level.
            p.duty = -1;
            p.level = e.value;
            if (p.mode != OUTPUT) {
                // The same shared port bit: writing HIGH to an input switches its pull-up on, and
                // LOW switches it off.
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
            // A partial duty becomes its average voltage, not pulses: 128 gives 5 V x 128 / 255,
            // about 2.51 V.
            d = Drive::volt(kSupplyVolts * p.duty / 255.0);
        } else {
            // A duty of 255 is a steady high. Without a duty, including under a tone or a servo,
            // the latched level counts.
            d = Drive::level(p.duty == 255 || (p.duty < 0 && p.level != 0));
        }
        // The voltage alone cannot tell a PWM average from a steady level, so the drive carries
        // the duty, tone and servo values with it.
        d.duty = p.duty;
        d.tone = p.tone;
        d.servo = p.servo;
    } else if (p.pullUp) {
        d = Drive::pull(kSupplyVolts, kPullUpOhms);
    }
    nets().drive(p.driver, d);
}

void Board::push(BoardPin& p) {
    // An output keeps what the program wrote; its net is not read back into the bench's pin.
    if (p.mode == OUTPUT) {
        return;
    }
    Pin& pin = *p.pin;
    const Level& l = level(p.terminal);
    if (p.analog) {
        // A net that nothing drives reads as 0 V on an analog pin.
        const double v = l.driven ? l.volts : 0.0;
        // Scaled to the converter's 0..1023 and rounded: 2.5 V of 5 V is 511.5 and reads 512.
        pin.setAnalog(static_cast<int>(lround(v / kSupplyVolts * 1023.0)));
    }
    // No else: an analog pin that also works digitally gets both values, while the Nano's A6 and
    // A7 skip this one.
    if (p.digital) {
        pin.set(l.high() ? 1 : 0);
    }
}

}  // namespace norv::testbench
