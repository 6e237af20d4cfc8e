// Fuzzes the scripted inputs' parser with any text, as a scenario file and as each flag's value:
// a fault names a line and column inside the text and schedules nothing; what is accepted is in
// range, never goes back in time within a statement, and reads back the same when written out
// again in the grammar's plainest form.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Arduino.h"
#include "Models.h"
#include "Script.h"

namespace {

using norv::sketch::Input;

[[noreturn]] void fail(const char* what) {
    fprintf(stderr, "%s\n", what);
    abort();
}

// A reading as the grammar takes it back: six decimals are as many as it reads.
std::string reading(double value) {
    char text[48];
    snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// An input as its own statement, with a keyword: times in microseconds, text fully escaped.
std::string statement(const Input& in) {
    const std::string at = "@" + std::to_string(in.time) + "us";
    switch (in.kind) {
        case Input::Level:
            return "pin " + std::to_string(in.pin) + "=" + (in.value != 0 ? "HIGH" : "LOW") + at;
        case Input::Analog: {
            const bool named = in.pin >= A0 && in.pin < A0 + NUM_ANALOG_INPUTS;
            const std::string pin =
                named ? "A" + std::to_string(in.pin - A0) : std::to_string(in.pin);
            return "analog " + pin + "=" + std::to_string(in.value) + at;
        }
        case Input::Serial: {
            std::string text = "serial \"";
            for (const char c : in.bytes) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                text += hex;
            }
            return text + "\"" + at;
        }
        case Input::I2cDevice:
        case Input::SpiDevice: {
            const bool spi = in.kind == Input::SpiDevice;
            const std::string head = (spi ? "spi " : "i2c ") + std::to_string(in.pin) + "=";
            const norv::sketch::Model* model = norv::sketch::findModel(spi, in.model);
            if (model == nullptr) {
                fail("a device of no model was accepted");
            }
            return head + in.model + (model->reading ? ":" + reading(in.reading) : "");
        }
        case Input::I2cReading:
        case Input::SpiReading:
            return (in.kind == Input::SpiReading ? "spi " : "i2c ") + std::to_string(in.pin) + "=" +
                   reading(in.reading) + at;
    }
    return "";
}

void check(const std::vector<Input>& inputs, size_t before) {
    for (size_t k = before; k < inputs.size(); ++k) {
        const Input& in = inputs[k];
        if ((in.kind == Input::Level && in.value != 0 && in.value != 1) ||
            (in.kind == Input::Analog && (in.value < 0 || in.value > 1023))) {
            fail("a value out of range was accepted");
        }
    }
    std::string again;
    for (size_t k = before; k < inputs.size(); ++k) {
        again += statement(inputs[k]) + "\n";
    }
    std::vector<Input> reread;
    const norv::sketch::ScriptResult r = norv::sketch::parseScript(again, reread);
    if (!r.error.message.empty()) {
        fprintf(stderr, "%s: %s\n", again.c_str(), r.error.message.c_str());
        fail("the plainest form of accepted inputs is refused");
    }
    if (reread != std::vector<Input>(inputs.begin() + static_cast<long>(before), inputs.end())) {
        fail("the plainest form of accepted inputs reads back differently");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Input> out;
    const norv::sketch::ScriptResult r = norv::sketch::parseScript(text, out);
    if (r.error.message.empty()) {
        check(out, 0);
    } else if (!out.empty() || r.line == 0 || r.error.column == 0) {
        fail("a faulty script scheduled inputs or named no place");
    }
    // As --serial-input's text: read whole, or a fault inside it that leaves the text alone.
    std::string bytes = "kept";
    const norv::sketch::ScriptError t = norv::sketch::parseText(text, bytes);
    if (t.message.empty() ? bytes.size() > text.size()
                          : bytes != "kept" || t.column == 0 || t.column > text.size()) {
        fail("a text read longer than itself, or a fault outside it");
    }
    // The same text as each flag's value, where it has no newline.
    if (text.find('\n') != std::string::npos) {
        return 0;
    }
    for (const char* what : {"pin", "analog", "serial", "i2c", "spi"}) {
        std::vector<Input> one = {Input{}};
        const norv::sketch::ScriptError e = norv::sketch::parseStatement(what, text, one);
        if (e.message.empty()) {
            for (size_t k = 2; k < one.size(); ++k) {
                if (one[k].time < one[k - 1].time) {
                    fail("a statement went back in time");
                }
            }
            check(one, 1);
        } else if (one.size() != 1 || e.column == 0 || e.column > text.size() + 1) {
            fail("a faulty value scheduled inputs or named a column outside it");
        }
    }
    return 0;
}
