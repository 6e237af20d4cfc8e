// Scripted inputs of a run: input levels, analog values and serial text at board times, and the
// devices on the buses with their readings, read from the runner's flags (--pin, --analog,
// --serial, --i2c, --spi) or a scenario file (--script), one grammar for both (kScriptGrammar).
#ifndef NORV_SKETCH_SCRIPT_H
#define NORV_SKETCH_SCRIPT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace norv {
namespace sketch {

struct Input {
    // A device attached at an I2C address or behind an SPI chip select, and the reading of the
    // device there from a time on.
    enum Kind { Level, Analog, Serial, I2cDevice, SpiDevice, I2cReading, SpiReading };
    Kind kind = Level;
    uint64_t time = 0;   // board microseconds
    uint8_t pin = 0;     // Level and Analog; the address or chip select of a device
    int value = 0;       // Level: 0 or 1; Analog: 0..1023
    std::string bytes;   // Serial
    std::string model;   // a device's (Models.h)
    double reading = 0;  // a device's at the start, or a reading's

    bool operator==(const Input& o) const {
        return kind == o.kind && time == o.time && pin == o.pin && value == o.value &&
               bytes == o.bytes && model == o.model && !(reading < o.reading) &&
               !(o.reading < reading);
    }
};

struct ScriptError {
    size_t column = 0;  // 1-based, in the text given to the parser; 0 when there is no error
    std::string message;
};

// One statement without its keyword, as a flag's value: `what` is "pin", "analog", "serial",
// "i2c" or "spi".
// Appends its inputs to `out`; on an error appends nothing and says where.
ScriptError parseStatement(const std::string& what, const std::string& text,
                           std::vector<Input>& out);

// A scenario file: a statement per line, with its keyword. Appends every input, or on the first
// error appends nothing and gives its line (1-based) and column.
struct ScriptResult {
    size_t line = 0;
    ScriptError error;
};
ScriptResult parseScript(const std::string& text, std::vector<Input>& out);

// A board time as the grammar writes it (TIME), for options that take one; false if it is not,
// with the reason in `why` when given.
bool parseTime(const std::string& text, uint64_t& out, std::string* why = nullptr);

// A text with the grammar's escapes (\n \r \t \0 \\ \" \xHH) and no quotes or time, as
// --serial-input takes it: every character counts, quotes and '@' too.
ScriptError parseText(const std::string& text, std::string& out);

// What a time looks like, for a refusal.
extern const char* const kTimeForm;

// The grammar, as the usage text and the README give it.
extern const char* const kScriptGrammar;

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_SCRIPT_H
