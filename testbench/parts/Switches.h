// The switches: the pushbutton (12 mm and 6 mm), whose contact 1 (pins 1.l, 1.r) meets contact
// 2 (2.l, 2.r) while pressed, and the slide switch, whose common pin 2 meets pin 1 with the
// handle left and pin 3 with it right. Closing bounces unless the `bounce` attribute is "0":
// the contact opens and closes again nine times within the first millisecond, the same way
// every time, then stays closed.
#ifndef NORV_TESTBENCH_PARTS_SWITCHES_H
#define NORV_TESTBENCH_PARTS_SWITCHES_H

#include <stdint.h>

#include <string>
#include <vector>

#include "parts/Part.h"

namespace norv::testbench {

// A contact that bounces as it closes.
class Contact {
  public:
    Contact(Nets& nets, Bench& bench, int nswitch, bool bounce)
        : nets_(nets), bench_(bench), switch_(nswitch), bounce_(bounce) {}
    void set(bool closed);
    // The state at the start, without bouncing.
    void init(bool closed);
    bool closed() const { return closed_; }
    // The board times of the bounce after a closing (from its start), in microseconds.
    static const std::vector<uint64_t>& bounceTimes();

  private:
    Nets& nets_;
    Bench& bench_;
    int switch_;
    bool bounce_;
    bool closed_ = false;
    unsigned generation_ = 0;
};

class Pushbutton final : public Part {
  public:
    Pushbutton(Circuit& circuit, const PartSpec& spec);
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
    SlideSwitch(Circuit& circuit, const PartSpec& spec);
    // The handle to the right (pins 2 and 3 joined) or to the left (2 and 1).
    void set(bool right);
    bool right() const { return right_; }
    std::string state() const override { return right_ ? "right" : "left"; }

  private:
    bool right_ = false;
    Contact left_;
    Contact rightContact_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_SWITCHES_H
