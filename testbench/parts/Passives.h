// The passive parts: the resistor (between two nets: a pull-up or pull-down when one side is a
// rail, a series resistor otherwise), the ground and supply symbols (rails), and the
// breadboards, whose holes join in strips of five (columns 1.., rows a-e on the top half "t",
// f-j on the bottom half "b") and whose rails run the length of the board (tp, tn, bp, bn).
#ifndef NORV_TESTBENCH_PARTS_PASSIVES_H
#define NORV_TESTBENCH_PARTS_PASSIVES_H

#include <map>
#include <string>

#include "parts/Part.h"

namespace norv::testbench {

class Resistor final : public Part {
  public:
    Resistor(Circuit& circuit, const PartSpec& def);
    double ohms() const { return ohms_; }

  private:
    double ohms_;
};

// wokwi-gnd (pin GND) and wokwi-vcc (pin VCC, at 5 V unless the `voltage` attribute says).
class Rail final : public Part {
  public:
    Rail(Circuit& circuit, const PartSpec& def);
};

class Breadboard final : public Part {
  public:
    Breadboard(Circuit& circuit, const PartSpec& def);
    Terminal pin(const std::string& name) const override;
    std::string pinList() const override;
    // The strip a hole (by name) of a breadboard type is on ("12t", "tn"), or empty for none.
    static std::string strip(const std::string& type, const std::string& name);
    static bool isBreadboardType(const std::string& type);

  private:
    mutable std::map<std::string, Terminal> strips_;
    Breadboard* self_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_PASSIVES_H
