// The rotary and slide potentiometers: the wiper SIG is at position x VCC, position 0..1 (the
// `value` attribute starts it at value/1023; the `position` control moves it). As documented,
// the reading does not depend on GND and VCC being wired.
#ifndef NORV_TESTBENCH_PARTS_POTENTIOMETER_H
#define NORV_TESTBENCH_PARTS_POTENTIOMETER_H

#include <string>
#include <vector>

#include "parts/Part.h"

namespace norv::testbench {

class Potentiometer final : public Part {
  public:
    Potentiometer(Circuit& circuit, const PartSpec& def);
    // 0..1; outside is clamped.
    void set(double position);
    double position() const { return position_; }
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"position"}; }
    std::string state() const override;

  private:
    int driver_;
    double position_ = 0.0;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_POTENTIOMETER_H
