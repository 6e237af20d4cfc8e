// The board as a part: the 328P boards (Uno, Nano) and the 2560 board (Mega). Its digital and
// analog pins are the bench's pins: what the program drives (a level, a PWM duty, a tone, a
// servo, the internal pull-up) drives the pin's net, and what the net holds is what the program
// reads (digitalRead, analogRead, pulseIn, interrupts). Its ground and supply pins are rails.
// Only pins wired to something are bound, so scripted inputs on the others still work.
#ifndef NORV_TESTBENCH_PARTS_BOARD_H
#define NORV_TESTBENCH_PARTS_BOARD_H

#include <stdint.h>

#include <string>
#include <vector>

#include "parts/Part.h"

namespace norv::testbench {

class Board final : public Part {
  public:
    Board(Circuit& circuit, const PartSpec& def);
    ~Board() override;

    // The board profile the type needs: "atmega328p" or "atmega2560".
    const std::string& profile() const { return profile_; }
    // The bench pin of a pin name ("13", "A0"), or -1.
    int benchPin(const std::string& name) const;
    // The bench pin on the net of a terminal (another part's pin), or -1.
    int benchPinOn(Terminal t) const;
    void started() override;

    // What the pins of a board type are, without a board (how a circuit of several boards
    // splits, before any runs). Whether the type is a board's:
    static bool isBoardType(const std::string& type);
    // The bench pin of a pin name ("13", "A0", the Mega's "SDA"), or -1 for any other name.
    static int pinNumber(const std::string& type, const std::string& name);
    // The rail a pin name is on, "GND", "5V" or "3.3V" (as its aliases "GND.2", "VIN"...), or
    // empty for any other name.
    static std::string rail(const std::string& name);
    // What a bench pin does beside its level: a serial port's transmit or receive pin
    // (`port` 0 for Serial, 1..3 for the Mega's Serial1..3), or the I2C bus's SDA or SCL.
    enum class Role { Plain, Tx, Rx, Sda, Scl };
    static Role role(const std::string& type, int pin, int* port = nullptr);

  private:
    struct BoardPin {
        Terminal terminal;
        int driver;
        uint8_t number;
        bool analog;
        bool digital;
        bool bound;
        int duty;
        unsigned tone;
        int servo;
        // The program's side as the trace tells it (the watcher hears of a change before the
        // bench's pin has all of it).
        int mode;
        int level;
        bool pullUp;
        Pin* pin;  // the bench's, once bound
    };
    void update(const BoardPin& p);
    void push(BoardPin& p);
    void programChanged(const Entry& e);

    std::string profile_;
    std::vector<BoardPin> pins_;
    std::vector<int> byNumber_;  // index in pins_ per bench pin, -1 when none
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_BOARD_H
