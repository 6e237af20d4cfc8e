// The device models the runner attaches to the buses (--i2c, --spi and their statements): their
// names, what each is, where its part usually answers and what reading it takes.
#ifndef NORV_SKETCH_MODELS_H
#define NORV_SKETCH_MODELS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "Script.h"

namespace norv {
namespace sketch {

struct Model {
    const char* name;
    const char* what;  // for the notes
    // A reading (a temperature, in degrees Celsius), settable at times: its default and range.
    double initial;
    double lowest;
    double highest;
    bool spi;      // behind a chip select, else at an I2C address
    bool reading;  // whether it takes one
    // The I2C addresses where the part answers: up to two ranges, {0, 0} for none.
    uint8_t usual[2][2];
};

extern const Model kModels[5];

// The model of that name on that bus; nullptr when there is none.
const Model* findModel(bool spi, const std::string& name);
// The names of a bus's models, as a sentence's list: "lcd, lcd20x4, eeprom and sensor".
std::string modelNames(bool spi);
// What a model attached away from its part's usual addresses is, so that a mistaken address
// shows; empty at a usual one and on SPI.
std::string placeNote(const Model& model, uint8_t address);
// The first fault of the devices and readings among the inputs: a place given two devices, a
// reading where no device takes one, or one out of the model's range. Empty when there is none.
std::string checkDevices(const std::vector<Input>& inputs);

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_MODELS_H
