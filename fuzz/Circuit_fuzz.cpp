// Fuzzes the circuit loader with any text as a circuit file on a fresh bench: it loads, or it is
// refused with FILE:LINE:COLUMN (or FILE: for a whole-file fault), or, for parts wired to fight,
// with the contention; nothing else escapes, and a circuit that loads runs a moment of board
// time with every bound pin driven both ways. A circuit of several boards splits (Split.h) and
// loads as its first board.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "Arduino.h"
#include "Bench.h"
#include "circuit/Circuit.h"
#include "circuit/Split.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    fprintf(stderr, "%s: %s\n", what, detail.c_str());
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    norv::testbench::Bench bench;
    try {
        const norv::testbench::Split split(norv::testbench::parseDocument(text, "c.json"));
        const std::vector<std::string>& boards = split.boards();
        norv::testbench::Circuit circuit(
            bench, text, "c.json",
            norv::testbench::Circuit::Only{boards.size() > 1 ? boards.front() : ""});
        for (uint8_t pin = 0; pin < 20; ++pin) {
            pinMode(pin, OUTPUT);
            digitalWrite(pin, HIGH);
            digitalWrite(pin, LOW);
            pinMode(pin, INPUT_PULLUP);
            (void)digitalRead(pin);
            (void)analogRead(pin);
        }
        bench.advance(norv::testbench::ms(50));
    } catch (const norv::testbench::FormatError& e) {
        const std::string what = e.what();
        if (what.compare(0, 7, "c.json:") != 0) {
            fail("a refusal without the file's name", what);
        }
    } catch (const norv::testbench::ContentionError&) {
    }
    return 0;
}
