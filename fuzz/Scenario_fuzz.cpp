// Fuzzes the scenario loader with any text against a small circuit: it loads, or it is refused
// with FILE:LINE:COLUMN; a scenario that loads runs against a sketch that echoes its input,
// within a short time-out, and ends with one of the three statuses.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "Arduino.h"
#include "Bench.h"
#include "circuit/Circuit.h"
#include "circuit/Scenario.h"

namespace {

const char* const kCircuit =
    "{ \"parts\": [ { \"type\": \"wokwi-arduino-uno\", \"id\": \"uno\" },"
    " { \"type\": \"wokwi-pushbutton\", \"id\": \"btn1\" },"
    " { \"type\": \"wokwi-potentiometer\", \"id\": \"pot\" },"
    " { \"type\": \"wokwi-led\", \"id\": \"led1\" } ],"
    " \"connections\": [ [\"btn1:1.l\", \"uno:2\", \"\"], [\"btn1:2.l\", \"uno:GND.1\", \"\"],"
    " [\"pot:SIG\", \"uno:A0\", \"\"], [\"uno:13\", \"led1:A\", \"\"], [\"led1:C\", \"uno:GND.2\", "
    "\"\"] ] }";

void echoSetup() {
    Serial.begin(9600);
    pinMode(2, INPUT_PULLUP);
    pinMode(13, OUTPUT);
    Serial.println("ready");
}

void echoLoop() {
    digitalWrite(13, digitalRead(2) == LOW ? HIGH : LOW);
    while (Serial.available() > 0) {
        Serial.write(static_cast<uint8_t>(Serial.read()));
    }
    Serial.println(analogRead(A0));
    delay(5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    norv::testbench::Bench bench;
    bench.serial().echo(false);
    norv::testbench::Circuit circuit(bench, kCircuit, "c.json");
    norv::testbench::Scenario scenario;
    try {
        scenario = norv::testbench::parseScenario(text, "s.yaml", &circuit);
    } catch (const norv::testbench::FormatError& e) {
        const std::string what = e.what();
        if (what.compare(0, 7, "s.yaml:") != 0) {
            fprintf(stderr, "a refusal without the file's name: %s\n", what.c_str());
            abort();
        }
        return 0;
    }
    norv::testbench::ScenarioOptions options;
    options.timeout = norv::testbench::ms(200);
    options.log = false;
    const norv::testbench::ScenarioResult r =
        norv::testbench::runScenario(bench, circuit, scenario, echoSetup, echoLoop, options);
    if (r.status != 0 && r.status != norv::testbench::kScenarioFailed &&
        r.status != norv::testbench::kScenarioTimedOut) {
        abort();
    }
    return 0;
}
