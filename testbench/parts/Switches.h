// The switches: the pushbutton (12 mm and 6 mm), whose contact 1 (pins 1.l, 1.r) meets contact
// 2 (2.l, 2.r) while pressed, and the slide switch, whose common pin 2 meets pin 1 with the
// handle left and pin 3 with it right. Closing bounces unless the `bounce` attribute is "0":
// the contact opens and closes again nine times within the first millisecond, the same way
// every time, then stays closed.
#ifndef NORV_TESTBENCH_PARTS_SWITCHES_H
#define NORV_TESTBENCH_PARTS_SWITCHES_H

#include <stdint.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "parts/Part.h"

namespace norv::testbench {

// A contact that bounces as it closes. It schedules the bounce through `at`, its part's
// scheduler(), so that none of it runs once the part is gone.
class Contact {
  public:
    using Schedule = std::function<void(uint64_t, std::function<void()>)>;
    Contact(Nets& nets, Bench& bench, Schedule at, int nswitch, bool bounce)
        : nets_(nets), bench_(bench), at_(std::move(at)), switch_(nswitch), bounce_(bounce) {}
    void set(bool closed);
    // The state at the start, without bouncing.
    void init(bool closed);
    bool closed() const { return closed_; }
    // The board times of the bounce after a closing (from its start), in microseconds.
    static const std::vector<uint64_t>& bounceTimes();

  private:
    Nets& nets_;
    Bench& bench_;
    Schedule at_;
    int switch_;
    bool bounce_;
    bool closed_ = false;
    unsigned generation_ = 0;
};

class Pushbutton final : public Part {
  public:
    Pushbutton(Circuit& circuit, const PartSpec& def);
    void press();
    void release();
    bool pressed() const { return contact_.closed(); }
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"pressed"}; }
    std::string state() const override { return pressed() ? "pressed" : "released"; }

  private:
    Contact contact_;
};

class SlideSwitch final : public Part {
  public:
    SlideSwitch(Circuit& circuit, const PartSpec& def);
    // The handle to the right (pins 2 and 3 joined) or to the left (2 and 1).
    void set(bool right);
    bool right() const { return right_; }
    std::string state() const override { return right_ ? "right" : "left"; }

  private:
    bool right_ = false;
    Contact left_;
    Contact rightContact_;
};

// The 8-switch DIP block: switch n joins na and nb while on; all start off; no bouncing.
class DipSwitch8 final : public Part {
  public:
    DipSwitch8(Circuit& circuit, const PartSpec& def);
    void set(int n, bool on);
    bool on(int n) const { return on_[n - 1]; }
    std::string state() const override;

  private:
    int first_;
    bool on_[8] = {};
};

// The 4x4 (or 4x3, `columns`) membrane keypad: a pressed key joins its row (R1..R4) to its
// column (C1..C4), which is what a row and column scan reads. Keys by label (`keys`) or by
// row and column.
class Keypad final : public Part {
  public:
    Keypad(Circuit& circuit, const PartSpec& def);
    void press(const std::string& key);
    void release(const std::string& key);
    void press(int row, int column);
    void release(int row, int column);
    std::string state() const override;

  private:
    int find(const std::string& key) const;
    int columns_;
    std::vector<std::string> keys_;
    int first_;
    std::vector<bool> pressed_;
};

// The rotary encoder (KY-040): CLK and DT pulled up on the module; each step pulls both low
// and lets them go, CLK first clockwise, DT first counter-clockwise (0.5 ms apart, each low for
// 2 ms); SW goes to ground while the shaft is pressed.
class RotaryEncoder final : public Part {
  public:
    RotaryEncoder(Circuit& circuit, const PartSpec& def);
    // Steps from now on, one every 5 ms; negative counter-clockwise.
    void turn(int steps);
    void press() { button_.set(true); }
    void release() { button_.set(false); }
    long position() const { return position_; }
    std::string state() const override { return "at step " + std::to_string(position_); }

  private:
    int clk_;
    int dt_;
    Contact button_;
    long position_ = 0;
    uint64_t busyUntil_ = 0;
};

// The relay module: IN drives the coil through the module's transistor. With `transistor`
// npn (the default) IN high energizes it, with pnp IN low does; energized joins COM to NO,
// otherwise COM to NC. IN left floating leaves it released.
class RelayModule final : public Part {
  public:
    RelayModule(Circuit& circuit, const PartSpec& def);
    bool energized() const { return energized_; }
    size_t switchings() const { return switchings_; }
    void changed() override;
    std::string state() const override { return energized_ ? "COM-NO" : "COM-NC"; }

  private:
    Terminal in_;
    bool pnp_;
    int toNo_;
    int toNc_;
    bool energized_ = false;
    size_t switchings_ = 0;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_SWITCHES_H
