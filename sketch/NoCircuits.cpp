// The runner without circuits: the build found no libyaml.
#include "Circuits.h"

#include "Bench.h"

#include <stdexcept>

#include "Network.h"

namespace norv {
namespace sketch {

// A run that names neither file goes on as usual; either one alone is refused through `error`, and
// the bench is left alone.
bool loadCircuit(testbench::Bench&, const Options& o, std::string& error) {
    if (o.circuit.empty() && o.scenario.empty()) {
        return true;
    }
    error =
        "circuit and scenario files need libyaml, which this build lacks "
        "(apt-get install libyaml-dev, then configure again)";
    return false;
}

// There is no error text to fill here, so the refusal is an exception instead of a null network.
std::unique_ptr<testbench::Network> circuitNetwork(
    const std::string&, const std::vector<std::pair<std::string, std::string>>&,
    const std::vector<std::vector<std::string>>&) {
    throw std::invalid_argument(
        "circuit files need libyaml, which this build lacks (apt-get install libyaml-dev, then "
        "configure again)");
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

// Success with nothing added: `true` here means no failure, and the picture list stays as the
// caller passed it.
bool circuitPictures(const testbench::Trace&, const Options&, uint64_t,
                     std::vector<testbench::PagePicture>&, std::string&) {
    return true;
}

bool circuitScreenshots(const std::string&, std::string&) {
    return true;
}

void releaseCircuit() {}

// Casting the pointer gives nullptr for an exception of another type, where casting the reference
// would throw.
bool isContention(const std::exception& e) {
    // Boards wired together fight as parts do.
    return dynamic_cast<const testbench::ContentionError*>(&e) != nullptr;
}

}  // namespace sketch
}  // namespace norv
