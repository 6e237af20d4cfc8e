// The runner without circuits: the build found no libyaml.
#include "Circuits.h"

namespace norv {
namespace sketch {

bool loadCircuit(testbench::Bench&, const Options& o, std::string& error) {
    if (o.circuit.empty() && o.scenario.empty()) {
        return true;
    }
    error =
        "circuit and scenario files need libyaml, which this build lacks "
        "(apt-get install libyaml-dev, then configure again)";
    return false;
}

bool scenarioLoaded() {
    return false;
}

int runScenario(testbench::Bench&, void (*)(), void (*)(), const char*) {
    return 0;
}

std::string circuitDisplays() {
    return "";
}

std::vector<PageLcd> circuitLcds() {
    return {};
}

bool circuitScreenshots(const std::string&, std::string&) {
    return true;
}

void releaseCircuit() {}

bool isContention(const std::exception& e) {
    // Boards wired together fight as parts do.
    return dynamic_cast<const testbench::ContentionError*>(&e) != nullptr;
}

}  // namespace sketch
}  // namespace norv
