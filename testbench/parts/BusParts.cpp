/*
 * Puts I2C device models on the bench's bus at the address the part's attributes give. A derived
 * constructor attaches its device once that device exists, and the base destructor detaches it.
 */
#include "parts/BusParts.h"

#include "circuit/Circuit.h"

namespace norv::testbench {

I2cPart::I2cPart(Circuit& circuit, const PartSpec& def, uint8_t fallback)
    : Part(circuit, def),
      address_(static_cast<uint8_t>(def.attrs.number("i2cAddress", fallback, 0, 127))) {
    for (const char* name : {"GND", "VCC", "SDA", "SCL"}) {
        addPin(name);
    }
}

I2cPart::~I2cPart() {
    // A part destroyed before attach() ran must not detach an address it did not take.
    if (attached_) {
        bench().detachI2c(address_);
    }
}

void I2cPart::attach(Device& device) {
    bench().attachI2c(address_, device);
    attached_ = true;
}

EepromPart::EepromPart(Circuit& circuit, const PartSpec& def) : I2cPart(circuit, def, 0x50) {
    attach(eeprom_);
}

TemperaturePart::TemperaturePart(Circuit& circuit, const PartSpec& def)
    : I2cPart(circuit, def, 0x48),
      celsius_(def.attrs.number("temperature", 25, -55, 125)),
      sensor_(std::make_unique<TemperatureSensor>([this](uint64_t) { return celsius_; })) {
    attach(*sensor_);
}

void TemperaturePart::setControl(const std::string& name, double value) {
    if (name != "temperature") {
        unknownControl(name);
    }
    celsius_ = value;
    // Hundredths of a degree, cut toward zero.
    trace(static_cast<int32_t>(value * 100));
}

}  // namespace norv::testbench
