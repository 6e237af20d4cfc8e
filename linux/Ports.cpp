#include "Ports.h"

#include "Arduino.h"
#include "Backend.h"

namespace norv {
namespace detail {
bool portsInUse = false;
}  // namespace detail
}  // namespace norv

namespace {

// Ports are numbered from 1 by the chip's letters; the largest chip has L, 12.
const int kPorts = 16;
const uint8_t kNoPin = 0xFF;

struct Port {
    volatile uint8_t output;
    volatile uint8_t input;
    volatile uint8_t mode;
    // What the pins were last told: a register bit that differs has been written since.
    uint8_t outputSeen;
    uint8_t modeSeen;
    bool used;
    uint8_t pins[8];  // the pin of each bit, or kNoPin
};

Port ports[kPorts];
// What NOT_A_PORT's registers point to.
volatile uint8_t nowhere[3];
bool mapped = false;
bool syncing = false;

// The port of a number; nullptr for NOT_A_PORT and numbers beyond the chip's.
Port* portNumbered(uint8_t port) {
    return port == NOT_A_PORT || port >= kPorts ? nullptr : &ports[port];
}

// Where each pin's bit is, from the board profile once (its pin map is fixed when the program
// is linked): the port's index, kNoPin for none, and the bit's mask. pinMode and digitalWrite
// look here at every call.
struct Place {
    uint8_t port;
    uint8_t mask;
};
Place places[256];

void mapPins() {
    for (Port& p : ports) {
        for (uint8_t& pin : p.pins) {
            pin = kNoPin;
        }
    }
    for (int pin = 0; pin < 256; ++pin) {
        const auto number = static_cast<uint8_t>(pin);
        const uint8_t port = norv::pinPort(number);
        const bool onPort = portNumbered(port) != nullptr;
        places[pin] = Place{onPort ? port : kNoPin, onPort ? norv::pinBitMask(number) : uint8_t{0}};
        if (!onPort || pin == 255) {
            continue;
        }
        for (int bit = 0; bit < 8; ++bit) {
            if (places[pin].mask == 1u << bit) {
                ports[port].pins[bit] = number;
            }
        }
    }
    mapped = true;
}

Port* portOf(uint8_t pin, uint8_t& mask) {
    if (!mapped) {
        mapPins();
    }
    const Place& at = places[pin];
    if (at.port == kNoPin) {
        return nullptr;
    }
    mask = at.mask;
    return &ports[at.port];
}

volatile uint8_t* reg(uint8_t port, int which) {
    Port* p = portNumbered(port);
    if (p == nullptr) {
        return &nowhere[which];
    }
    if (!mapped) {
        mapPins();
    }
    norv::detail::portsInUse = true;
    if (!p->used) {
        p->used = true;
        norv::detail::syncPorts();
    }
    return which == 0 ? &p->output : which == 1 ? &p->input : &p->mode;
}

void setBit(volatile uint8_t& r, uint8_t& seen, uint8_t mask, bool on) {
    const uint8_t v = on ? static_cast<uint8_t>(r | mask) : static_cast<uint8_t>(r & ~mask);
    r = v;
    seen = on ? static_cast<uint8_t>(seen | mask) : static_cast<uint8_t>(seen & ~mask);
}

}  // namespace

volatile uint8_t* portOutputRegister(uint8_t port) {
    return reg(port, 0);
}

volatile uint8_t* portInputRegister(uint8_t port) {
    return reg(port, 1);
}

volatile uint8_t* portModeRegister(uint8_t port) {
    return reg(port, 2);
}

namespace norv {
namespace detail {

void syncPorts() {
    if (syncing) {
        return;
    }
    syncing = true;
    Backend& board = *activeBackend;
    for (Port& p : ports) {
        if (!p.used) {
            continue;
        }
        // Modes first, so that an output bit written with its mode bit goes out as a level.
        const uint8_t mode = p.mode;
        const uint8_t modeChanged = static_cast<uint8_t>(mode ^ p.modeSeen);
        const uint8_t output = p.output;
        const uint8_t outputChanged = static_cast<uint8_t>(output ^ p.outputSeen);
        p.modeSeen = mode;
        p.outputSeen = output;
        uint8_t input = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const uint8_t pin = p.pins[bit];
            const auto mask = static_cast<uint8_t>(1u << bit);
            if (pin == kNoPin) {
                continue;
            }
            if ((modeChanged & mask) != 0) {
                board.pinMode(pin, (mode & mask) != 0 ? OUTPUT : INPUT);
            }
            if ((outputChanged & mask) != 0) {
                board.digitalWrite(pin, (output & mask) != 0 ? HIGH : LOW);
            }
            if (board.pinLevel(pin) != 0) {
                input = static_cast<uint8_t>(input | mask);
            }
        }
        p.input = input;
    }
    syncing = false;
}

// A pin set through the board functions shows in its registers, as on a board, where those
// functions write the same registers; from the start, so that a register first asked for late
// holds what the program did before.
void portPinMode(uint8_t pin, uint8_t mode) {
    uint8_t mask = 0;
    Port* p = portOf(pin, mask);
    if (p == nullptr) {
        return;
    }
    setBit(p->mode, p->modeSeen, mask, mode == OUTPUT);
    if (mode != OUTPUT) {
        setBit(p->output, p->outputSeen, mask, mode == INPUT_PULLUP);
    }
}

void portPinWrite(uint8_t pin, uint8_t value) {
    uint8_t mask = 0;
    Port* p = portOf(pin, mask);
    if (p != nullptr) {
        setBit(p->output, p->outputSeen, mask, value != 0);
    }
}

}  // namespace detail
}  // namespace norv
