#include "Circuits.h"

#include <stdio.h>

#include <memory>

#include "Bench.h"
#include "circuit/Circuit.h"
#include "circuit/Scenario.h"
#include "parts/CharacterDisplays.h"

namespace norv {
namespace sketch {

namespace {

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

bool loadCircuit(testbench::Bench& bench, const Options& o, std::string& error) {
    if (o.circuit.empty()) {
        return true;
    }
    Loaded& l = loaded();
    try {
        l.circuit = testbench::loadCircuit(bench, o.circuit);
        if (!o.scenario.empty()) {
            l.scenario = std::make_unique<testbench::Scenario>(
                testbench::readScenario(o.scenario, l.circuit.get()));
        } else {
            l.scenario = std::make_unique<testbench::Scenario>();
        }
    } catch (const std::exception& e) {
        error = e.what();
        releaseCircuit();
        return false;
    }
    if (l.scenario->name.empty()) {
        l.scenario->name = o.scenario.empty() ? o.circuit : o.scenario;
    }
    l.options.expectText = o.expectText;
    l.options.failText = o.failText;
    if (o.timeout) {
        l.options.timeout = *o.timeout;
    }
    l.run = !o.scenario.empty() || !o.expectText.empty() || !o.failText.empty();
    return true;
}

bool scenarioLoaded() {
    return loaded().run;
}

int runScenario(testbench::Bench& bench, void (*setup)(), void (*loop)(), const char* program) {
    const Loaded& l = loaded();
    const testbench::ScenarioResult r =
        testbench::runScenario(bench, *l.circuit, *l.scenario, setup, loop, l.options);
    if (!r.passed()) {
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

bool circuitScreenshots(const std::string& folder, std::string& error) {
    if (!loaded().circuit) {
        return true;
    }
    for (const auto& p : loaded().circuit->parts()) {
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
        if (const auto* lcd = dynamic_cast<const testbench::CharacterDisplay*>(p.get())) {
            out += "LCD " + lcd->id() + ":\n" + lcd->lcd().framed();
        }
    }
    return out;
}

void releaseCircuit() {
    loaded().scenario.reset();
    loaded().circuit.reset();
    loaded().run = false;
}

bool isContention(const std::exception& e) {
    return dynamic_cast<const testbench::ContentionError*>(&e) != nullptr;
}

}  // namespace sketch
}  // namespace norv
