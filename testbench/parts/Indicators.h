// The parts a program drives to show or move something: the LED (lit while its anode is high
// against its cathode; its brightness is the PWM duty that drives it), the buzzer (the
// frequency tone() drives on its pin 2 against pin 1), the servo (its angle from the pulse
// width the servo library drives: 544 us is 0 degrees, 2400 us 180, with hard stops).
#ifndef NORV_TESTBENCH_PARTS_INDICATORS_H
#define NORV_TESTBENCH_PARTS_INDICATORS_H

#include <string>

#include "parts/Lights.h"
#include "parts/Part.h"

namespace norv::testbench {

class Led final : public Part {
  public:
    Led(Circuit& circuit, const PartSpec& def);
    bool lit() const { return diode_.lit(nets()); }
    // 0..1: the PWM duty over 255 when a duty drives it, else 1 lit and 0 dark.
    double brightness() const { return diode_.brightness(nets()); }
    // The PWM duty that drives it, -1 when none.
    int duty() const;
    void changed() override;
    std::string state() const override;
    // The lens in its light's colour (the attribute lightColor, else color), as bright as the
    // drive.
    Image picture() const override;

  private:
    Diode diode_;
    Rgb light_ = {0xff, 0x20, 0x10};
};

class Buzzer final : public Part {
  public:
    Buzzer(Circuit& circuit, const PartSpec& def);
    // The tone's frequency in Hz, 0 when silent.
    unsigned frequency() const;
    void changed() override;
    std::string state() const override;

  private:
    Terminal negative_;
    Terminal positive_;
};

class ServoMotor final : public Part {
  public:
    ServoMotor(Circuit& circuit, const PartSpec& def);
    // Degrees 0..180, -1 before any pulse; the pulse width in microseconds, 0 before any.
    double angle() const;
    int pulseWidth() const;
    void changed() override;
    std::string state() const override;

  private:
    Terminal control_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_INDICATORS_H
