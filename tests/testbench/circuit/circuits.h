// Circuit files for the tests, written as the simulators' editor writes them.
#ifndef NORV_TESTS_TESTBENCH_CIRCUIT_CIRCUITS_H
#define NORV_TESTS_TESTBENCH_CIRCUIT_CIRCUITS_H

#include <string>
#include <vector>

namespace norv::testbench {

// A circuit with an Uno and the given parts ("{...}" objects) and connections ("[...]").
inline std::string circuitText(const std::vector<std::string>& parts,
                               const std::vector<std::string>& connections) {
    std::string text =
        "{\n  \"version\": 1,\n  \"author\": \"test\",\n  \"editor\": \"wokwi\",\n  \"parts\": [\n"
        "    { \"type\": \"wokwi-arduino-uno\", \"id\": \"uno\", \"top\": 0, \"left\": 0, "
        "\"attrs\": {} }";
    for (const std::string& p : parts) {
        text += ",\n    " + p;
    }
    text += "\n  ],\n  \"connections\": [";
    for (size_t i = 0; i < connections.size(); ++i) {
        text += std::string(i == 0 ? "\n" : ",\n") + "    " + connections[i];
    }
    return text + "\n  ]\n}\n";
}

}  // namespace norv::testbench

#endif  // NORV_TESTS_TESTBENCH_CIRCUIT_CIRCUITS_H
