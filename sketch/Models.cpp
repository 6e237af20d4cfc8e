/*
 * Holds the table of device models and answers from it: lookup by bus and name, the names for a
 * message, a note on an unusual address, and a check of the inputs as a whole. The check pairs
 * each reading with the device at the same place, then looks that device's model up to learn its
 * range. The texts share the helpers that write addresses and places, so a place reads alike in
 * the messages that use them.
 */
#include "Models.h"

#include <stdio.h>

namespace norv {
namespace sketch {

// The size is also in the header's declaration, so a new row changes both. Row order is the order
// in which modelNames() lists a bus's models.
const Model kModels[5] = {
    {"lcd",
     "a 16x2 character LCD on an 8574-type I2C backpack",
     0,
     0,
     0,
     false,
     false,
     {{0x20, 0x27}, {0x38, 0x3F}}},
    {"lcd20x4",
     "a 20x4 character LCD on an 8574-type I2C backpack",
     0,
     0,
     0,
     false,
     false,
     {{0x20, 0x27}, {0x38, 0x3F}}},
    {"eeprom", "a 32 KiB 24-series EEPROM", 0, 0, 0, false, false, {{0x50, 0x57}, {0, 0}}},
    {"sensor", "a 75-type temperature sensor", 25, -55, 125, false, true, {{0x48, 0x4F}, {0, 0}}},
    {"thermocouple",
     "a 6675-type thermocouple converter",
     25,
     0,
     1023.75,
     true,
     true,
     {{0, 0}, {0, 0}}},
};

// The bus is part of the key: "lcd" is found for I2C, while the same name with `spi` true gives
// nullptr. The result points into the static table, so the caller never frees it.
const Model* findModel(bool spi, const std::string& name) {
    for (const Model& m : kModels) {
        if (m.spi == spi && name == m.name) {
            return &m;
        }
    }
    return nullptr;
}

std::string modelNames(bool spi) {
    std::vector<std::string> names;
    for (const Model& m : kModels) {
        if (m.spi == spi) {
            names.emplace_back(m.name);
        }
    }
    std::string out;
    for (size_t k = 0; k < names.size(); ++k) {
        // The first name is tested first, so a lone name gets no " and ": SPI gives just
        // "thermocouple".
        out += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    }
    return out;
}

namespace {

std::string hex(unsigned address) {
    char text[8];
    snprintf(text, sizeof text, "0x%02X", address);
    return text;
}

std::string place(const Input& in) {
    const bool spi = in.kind == Input::SpiDevice || in.kind == Input::SpiReading;
    return spi ? "SPI chip select " + std::to_string(in.pin) : "I2C " + hex(in.pin);
}

}  // namespace

std::string placeNote(const Model& model, uint8_t address) {
    std::string ranges;
    for (const auto& r : model.usual) {
        // An upper end of 0 marks an unused range; an SPI model has two of them, leaving `ranges`
        // empty and so no note.
        if (r[1] == 0) {
            continue;
        }
        if (address >= r[0] && address <= r[1]) {
            return "";
        }
        ranges += (ranges.empty() ? "" : " or ") + hex(r[0]) + " to " + hex(r[1]);
    }
    if (ranges.empty()) {
        return "";
    }
    return "I2C " + hex(address) + ": " + model.name + " is " + model.what + ", which answers at " +
           ranges + "; it is attached at " + hex(address) + " as asked";
}

std::string checkDevices(const std::vector<Input>& inputs) {
    for (size_t k = 0; k < inputs.size(); ++k) {
        const Input& in = inputs[k];
        const bool reading = in.kind == Input::I2cReading || in.kind == Input::SpiReading;
        if (!reading && in.kind != Input::I2cDevice && in.kind != Input::SpiDevice) {
            continue;
        }
        const Input::Kind device = in.kind == Input::SpiReading   ? Input::SpiDevice
                                   : in.kind == Input::I2cReading ? Input::I2cDevice
                                                                  : in.kind;
        const Input* attached = nullptr;
        for (size_t j = 0; j < inputs.size(); ++j) {
            // The kind is compared with the number, so chip select 32 and I2C address 0x20 don't
            // collide. A device normally finds itself here; the second of two at one place meets
            // the earlier one first and is refused.
            if (inputs[j].kind == device && inputs[j].pin == in.pin) {
                if (!reading && j != k) {
                    return place(in) + " has two devices, " + inputs[j].model + " and " + in.model +
                           "; a place takes one";
                }
                attached = &inputs[j];
                break;
            }
        }
        const Model* model =
            attached != nullptr ? findModel(device == Input::SpiDevice, attached->model) : nullptr;
        if (reading && (model == nullptr || !model->reading)) {
            return "a reading for " + place(in) + ", where " +
                   (model == nullptr ? std::string("no device is attached")
                                     : std::string(model->name) + " takes none");
        }
        // This covers a device's starting value as well as later readings: 130 for a sensor at
        // 0x48 gives "I2C 0x48: sensor reads -55 to 125, not 130".
        if (model != nullptr && model->reading &&
            (in.reading < model->lowest || in.reading > model->highest)) {
            char range[96];
            snprintf(range, sizeof range, " reads %g to %g, not %g", model->lowest, model->highest,
                     in.reading);
            return place(in) + ": " + model->name + range;
        }
    }
    return "";
}

}  // namespace sketch
}  // namespace norv
