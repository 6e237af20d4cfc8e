// The analog inputs beyond the potentiometer, each its documented voltage on an analog pin:
// the joystick (HORZ 5 V at the left to 0 V at the right, VERT 0 V at the bottom to 5 V at the
// top, both half the supply at rest; SEL to ground while pressed, bouncing unless `bounce` is
// "0"), the photoresistor module (AO = 5 V x R / (R + 10 kOhm), R = rl10 x (10 / lux)^gamma;
// DO high while AO is above `threshold`, that is in the dark) and the NTC thermistor (10 kOhm
// at 25 degrees with `beta`, against 10 kOhm, as the documented reading gives it: OUT falls as
// the temperature rises) and the gas sensor module (AO rising with the concentration along the
// sensing element's log-log line, DO low while AO is over `threshold`).
#ifndef NORV_TESTBENCH_PARTS_ANALOGSENSORS_H
#define NORV_TESTBENCH_PARTS_ANALOGSENSORS_H

#include <string>
#include <vector>

#include "parts/Part.h"
#include "parts/Switches.h"

namespace norv::testbench {

class Joystick final : public Part {
  public:
    Joystick(Circuit& circuit, const PartSpec& def);
    // -1..1 each, 0 at rest; outside is clamped.
    void move(double x, double y);
    void press() { button_.set(true); }
    void release() { button_.set(false); }
    double x() const { return x_; }
    double y() const { return y_; }
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"x", "y", "pressed"}; }
    std::string state() const override;

  private:
    int horz_;
    int vert_;
    Contact button_;
    double x_ = 0;
    double y_ = 0;
};

class Photoresistor final : public Part {
  public:
    Photoresistor(Circuit& circuit, const PartSpec& def);
    void setLux(double lux);
    double lux() const { return lux_; }
    // The voltage on AO now.
    double volts() const;
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"lux"}; }
    std::string state() const override;

  private:
    int ao_;
    int do_;
    double rl10_;
    double gamma_;
    double threshold_;
    double lux_ = 500;
};

class NtcSensor final : public Part {
  public:
    NtcSensor(Circuit& circuit, const PartSpec& def);
    void setTemperature(double celsius);
    double temperature() const { return celsius_; }
    double volts() const;
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"temperature"}; }
    std::string state() const override;

  private:
    int out_;
    double beta_;
    double celsius_ = 24;
};

// The sensing element's resistance falls along a straight line in log-log (Rs ~ ppm^-0.47, the
// slope of the datasheet's LPG line) and sits in a divider with the module's load resistor:
// AO = 5 V x r / (1 + r), r = (ppm / k)^0.47, with k chosen so that the end of the detection
// range (10,000 ppm) gives the default switching point, 4.4 V. The page gives no curve; it says
// only that AO rises with ppm, with no warm-up.
class GasSensor final : public Part {
  public:
    GasSensor(Circuit& circuit, const PartSpec& def);
    void setPpm(double ppm);
    double ppm() const { return ppm_; }
    double volts() const;
    // Whether DO shows the gas (LOW): AO over the threshold.
    bool alarm() const { return volts() > threshold_; }
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"ppm"}; }
    std::string state() const override;

  private:
    int ao_;
    int do_;
    double threshold_;
    double ppm_ = 400;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_ANALOGSENSORS_H
