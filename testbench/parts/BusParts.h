// The bench's I2C models as parts: a 24-series EEPROM (`norv-i2c-eeprom`, 32 KiB, `i2cAddress`
// 0x50 unless given) and a 75-type temperature sensor (`norv-i2c-temperature`, 0x48 unless
// given, `temperature` in degrees as attribute and control). The names are the bench's own:
// the circuit files' documentation names neither.
#ifndef NORV_TESTBENCH_PARTS_BUSPARTS_H
#define NORV_TESTBENCH_PARTS_BUSPARTS_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/I2cEeprom.h"
#include "devices/TemperatureSensor.h"
#include "parts/Part.h"

namespace norv::testbench {

// A part that is a bus device at an I2C address, on pins GND, VCC, SDA and SCL.
class I2cPart : public Part {
  public:
    ~I2cPart() override;
    uint8_t address() const { return address_; }

  protected:
    I2cPart(Circuit& circuit, const PartSpec& def, uint8_t fallback);
    void attach(Device& device);

  private:
    uint8_t address_;
    bool attached_ = false;
};

class EepromPart final : public I2cPart {
  public:
    EepromPart(Circuit& circuit, const PartSpec& def);
    I2cEeprom& eeprom() { return eeprom_; }

  private:
    I2cEeprom eeprom_;
};

class TemperaturePart final : public I2cPart {
  public:
    TemperaturePart(Circuit& circuit, const PartSpec& def);
    TemperatureSensor& sensor() { return *sensor_; }
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"temperature"}; }
    std::string state() const override { return std::to_string(celsius_) + " C"; }

  private:
    double celsius_;
    std::unique_ptr<TemperatureSensor> sensor_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_BUSPARTS_H
