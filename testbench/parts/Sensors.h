// The sensors that answer a protocol on pins, on board time.
//
// Ultrasonic (HC-SR04): a pulse of at least 10 us on TRIG starts a measurement; 200 us after
// TRIG falls (the eight-cycle 40 kHz burst) ECHO goes high for distance x 58 us (the
// `distance` attribute and control, in cm). Triggers during a measurement are ignored.
//
// Temperature and humidity (DHT22): the program pulls the data line low for at least 800 us
// and lets it go; 30 us after the line rises the sensor pulls it low for 80 us, releases it for
// 80 us, then sends 40 bits, each 50 us low then high for 26 us (a 0) or 70 us (a 1): humidity
// x 10, temperature x 10 (sign in the top bit), a checksum of the four bytes; then 50 us low
// and it lets go. It only pulls low (an open drain): the line's pull-up is the program's
// INPUT_PULLUP or a resistor. `temperature` and `humidity` are attributes and controls.
#ifndef NORV_TESTBENCH_PARTS_SENSORS_H
#define NORV_TESTBENCH_PARTS_SENSORS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "parts/Part.h"

namespace norv::testbench {

// Motion (PIR): a motion drives OUT high for `delayTime` seconds, then low; for `inhibitTime`
// after that motion is ignored; with `retrigger` on (unless "0") a motion while high starts the
// high time again. Motion comes from the test (motion()) or the control `motion` (a bench
// addition: the part documents none).
class MotionSensor final : public Part {
  public:
    MotionSensor(Circuit& circuit, const PartSpec& def);
    void motion();
    bool high() const { return high_; }
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"motion"}; }
    std::string state() const override { return high_ ? "motion" : "idle"; }

  private:
    int out_;
    uint64_t delay_;
    uint64_t inhibit_;
    bool retrigger_;
    bool high_ = false;
    uint64_t quietUntil_ = 0;
    unsigned generation_ = 0;
};

class Ultrasonic final : public Part {
  public:
    Ultrasonic(Circuit& circuit, const PartSpec& def);
    void setDistance(double cm);
    double distance() const { return distance_; }
    size_t measurements() const { return measurements_; }
    void changed() override;
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"distance"}; }
    std::string state() const override;

  private:
    Terminal trig_;
    int echo_;
    double distance_;
    bool trigHigh_ = false;
    uint64_t trigRise_ = 0;
    bool measuring_ = false;
    size_t measurements_ = 0;
};

class Dht22 final : public Part {
  public:
    Dht22(Circuit& circuit, const PartSpec& def);
    void setTemperature(double celsius) { temperature_ = celsius; }
    void setHumidity(double percent) { humidity_ = percent; }
    double temperature() const { return temperature_; }
    double humidity() const { return humidity_; }
    size_t readings() const { return readings_; }
    // The five bytes it sends now.
    std::vector<uint8_t> frame() const;
    void changed() override;
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"temperature", "humidity"}; }
    std::string state() const override;

  private:
    void respond();
    Terminal data_;
    int driver_;
    double temperature_;
    double humidity_;
    bool lineHigh_ = true;
    uint64_t fell_ = 0;
    bool answering_ = false;
    size_t readings_ = 0;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_SENSORS_H
