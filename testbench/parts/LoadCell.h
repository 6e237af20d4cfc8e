// The HX711 load-cell amplifier on DT and SCK, on board time as the datasheet times it: a
// conversion every 100 ms (10 samples a second) from 400 ms after power-up; DT low says one is
// ready. Each rising edge of SCK puts the next bit on DT, most significant first, 24 bits of
// two's complement; the 25th pulse lets DT go high, and 25, 26 or 27 pulses choose the next
// conversion's input and gain (kept; channel B and the gains change nothing, as documented).
// SCK held high for more than 60 us powers it down (DT high); SCK low again powers it up,
// starting over. The reading is `load` (kg, the control) x 420 counts: 0..2100 for `type`
// "5kg", 0..21000 for "50kg" (the load held within them), unbounded for "gauge".
#ifndef NORV_TESTBENCH_PARTS_LOADCELL_H
#define NORV_TESTBENCH_PARTS_LOADCELL_H

#include <stdint.h>

#include <string>
#include <vector>

#include "parts/Part.h"

namespace norv::testbench {

class LoadCell final : public Part {
  public:
    LoadCell(Circuit& circuit, const PartSpec& def);
    double load() const { return load_; }
    void setLoad(double kg) { load_ = kg; }
    // The reading of the load now, and the one being read out.
    int32_t reading() const;
    int32_t latched() const { return value_; }
    bool poweredDown() const { return down_; }
    // 25, 26 or 27: the pulses of the last read, which chose the gain.
    int gainPulses() const { return gain_; }
    size_t conversions() const { return conversions_; }
    void changed() override;
    void started() override;
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"load"}; }
    std::string state() const override;

  private:
    void powerUp();
    void convert(uint32_t generation);
    void dt(bool high);
    Terminal sck_;
    int dt_;
    double load_ = 0.0;
    double capacity_;
    int32_t value_ = 0;
    bool ready_ = false;
    bool down_ = false;
    bool sckWas_ = false;
    int pulses_ = 0;
    int gain_ = 25;
    uint64_t rose_ = 0;
    uint32_t generation_ = 0;
    size_t conversions_ = 0;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_LOADCELL_H
