/*
 * Keeps one circuit and its scenario for the whole process in the static behind loaded().
 * loadCircuit() fills it, runScenario() and the display functions read it, and releaseCircuit()
 * empties it. runScenario() dereferences both pointers, so it needs a successful load that named a
 * circuit; the display functions accept an empty state. circuitNetwork() and circuitPictures()
 * leave that state alone and work from the circuit file itself. Errors come out as false with a
 * reason, except from circuitNetwork() and runScenario(), which catch nothing.
 */
#include "Circuits.h"

#include <stdio.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "Bench.h"
#include "circuit/Circuit.h"
#include "circuit/CircuitNetwork.h"
#include "circuit/Scenario.h"
#include "page/CircuitPictures.h"
#include "parts/CharacterDisplays.h"

namespace norv {
namespace sketch {

namespace {

// Members are destroyed in reverse order, so the scenario goes before the circuit it was read
// against. `run` is separate because a scenario object exists even when only a circuit was named.
struct Loaded {
    std::unique_ptr<testbench::Circuit> circuit;
    std::unique_ptr<testbench::Scenario> scenario;
    testbench::ScenarioOptions options;
    bool run = false;
};
Loaded& loaded() {
    static Loaded l;
    return l;
}

}  // namespace

// Without a circuit file this returns at once and leaves the shared state as it was.
bool loadCircuit(testbench::Bench& bench, const Options& o, std::string& error) {
    if (o.circuit.empty()) {
        return true;
    }
    Loaded& l = loaded();
    try {
        // A board name picks that one board out of a file that has several.
        l.circuit = o.circuitBoard.empty()
                        ? testbench::loadCircuit(bench, o.circuit)
                        : std::make_unique<testbench::Circuit>(
                              bench, o.circuit, testbench::Circuit::Only{o.circuitBoard});
        // The circuit has to exist by now, since the scenario is read against its parts.
        if (!o.scenario.empty()) {
            l.scenario = std::make_unique<testbench::Scenario>(
                testbench::readScenario(o.scenario, l.circuit.get()));
        } else {
            // An empty scenario lets runScenario() dereference the pointer when only --expect-text
            // or --fail-text was given.
            l.scenario = std::make_unique<testbench::Scenario>();
        }
    } catch (const std::exception& e) {
        error = e.what();
        // The circuit may already be built when the scenario is refused; dropping it keeps later
        // calls from using half a load.
        releaseCircuit();
        return false;
    }
    if (l.scenario->name.empty()) {
        l.scenario->name = o.scenario.empty() ? o.circuit : o.scenario;
    }
    l.options.expectText = o.expectText;
    l.options.failText = o.failText;
    // Left alone when not given, so the value already in the options stands.
    if (o.timeout) {
        l.options.timeout = *o.timeout;
    }
    // A circuit alone leaves this false, and the run then ends by its bounds.
    l.run = !o.scenario.empty() || !o.expectText.empty() || !o.failText.empty();
    return true;
}

// The two lists run in parallel: options[k] belongs to boards[k], so `options` needs at least as
// many entries as `boards`.
std::unique_ptr<testbench::Network> circuitNetwork(
    const std::string& circuit, const std::vector<std::pair<std::string, std::string>>& boards,
    const std::vector<std::vector<std::string>>& options) {
    std::vector<testbench::CircuitNetwork::Program> programs;
    for (size_t k = 0; k < boards.size(); ++k) {
        programs.push_back({boards[k].first, boards[k].second, options[k]});
    }
    return std::make_unique<testbench::CircuitNetwork>(circuit, programs);
}

bool scenarioLoaded() {
    return loaded().run;
}

int runScenario(testbench::Bench& bench, void (*setup)(), void (*loop)(), const char* program) {
    const Loaded& l = loaded();
    const testbench::ScenarioResult r =
        testbench::runScenario(bench, *l.circuit, *l.scenario, setup, loop, l.options);
    if (!r.passed()) {
        // Flushed first, so the sketch's own output comes before the failure message when both
        // streams share a terminal.
        fflush(stdout);
        fprintf(stderr, "%s: %s\n", program, r.message.c_str());
    }
    return r.status;
}

std::vector<PageLcd> circuitLcds() {
    std::vector<PageLcd> out;
    if (!loaded().circuit) {
        return out;
    }
    for (const auto& p : loaded().circuit->parts()) {
        if (const auto* lcd = dynamic_cast<const testbench::CharacterDisplay*>(p.get())) {
            if (lcd->i2c()) {
                out.push_back({lcd->address(), static_cast<uint8_t>(lcd->lcd().columns()),
                               static_cast<uint8_t>(lcd->lcd().rows())});
            }
        }
    }
    return out;
}

// Builds a second circuit from the file, so it does not depend on the loaded one. New pictures are
// appended to those already in `pictures`; a replay that throws adds none.
bool circuitPictures(const testbench::Trace& trace, const Options& options, uint64_t end,
                     std::vector<testbench::PagePicture>& pictures, std::string& error) {
    const std::string& file = options.circuit;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read again";
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        testbench::CircuitReplay replay =
            testbench::replayCircuit(trace, text, file, end, {}, options.circuitBoard);
        pictures.insert(pictures.end(), std::make_move_iterator(replay.pictures.begin()),
                        std::make_move_iterator(replay.pictures.end()));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool circuitScreenshots(const std::string& folder, std::string& error) {
    if (!loaded().circuit) {
        return true;
    }
    for (const auto& p : loaded().circuit->parts()) {
        // Parts without a picture are skipped. Folder "out" and id "lcd1" give "out/lcd1.png".
        if (!p->picture().empty() && !p->screenshot(folder + "/" + p->id() + ".png", &error)) {
            return false;
        }
    }
    return true;
}

std::string circuitDisplays() {
    std::string out;
    if (!loaded().circuit) {
        return out;
    }
    for (const auto& p : loaded().circuit->parts()) {
        // Takes every character display, including those circuitLcds() leaves out for not being on
        // I2C.
        if (const auto* lcd = dynamic_cast<const testbench::CharacterDisplay*>(p.get())) {
            out += "LCD " + lcd->id() + ":\n" + lcd->lcd().framed();
        }
    }
    return out;
}

// Harmless when nothing is loaded, as resetting an empty pointer does nothing. The scenario goes
// first, matching the destruction order of Loaded.
void releaseCircuit() {
    loaded().scenario.reset();
    loaded().circuit.reset();
    loaded().run = false;
}

bool isContention(const std::exception& e) {
    // The pointer form of the cast yields null for another type, where the reference form would
    // throw.
    return dynamic_cast<const testbench::ContentionError*>(&e) != nullptr;
}

}  // namespace sketch
}  // namespace norv
