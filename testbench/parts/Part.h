// A part of a circuit: a model with pins on the circuit's nets, attributes read from the circuit
// file, controls a scenario or a test sets, and observable state. A part declares its pins and
// drivers when it is made; it hears of its pins' nets changing (changed()) and acts on board
// time (the clock's events). Each change of its state is traced (Entry::Part).
#ifndef NORV_TESTBENCH_PARTS_PART_H
#define NORV_TESTBENCH_PARTS_PART_H

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Bench.h"
#include "circuit/Document.h"
#include "circuit/Nets.h"
#include "pictures/Image.h"

namespace norv::testbench {

class Circuit;

// A part's attributes as the circuit file gives them (each a string, a number or a flag), with
// the file's place of each, so that a bad value is refused where it stands.
class Attributes {
  public:
    Attributes() = default;
    Attributes(const Document* doc, const Node* map) : doc_(doc), map_(map) {}

    bool has(const std::string& name) const { return find(name) != nullptr; }
    std::string text(const std::string& name, const std::string& fallback = "") const;
    // A number; `fallback` when absent or "". Refused outside [low, high].
    double number(const std::string& name, double fallback, double low = -1e300,
                  double high = 1e300) const;
    // "1" or "true" set; "", "0" or "false" clear; absent gives `fallback`.
    bool flag(const std::string& name, bool fallback = false) const;
    // A list of texts (`fallback` when absent).
    std::vector<std::string> list(const std::string& name,
                                  const std::vector<std::string>& fallback) const;
    // A text among `choices`, refused otherwise.
    std::string choice(const std::string& name, const std::vector<std::string>& choices) const;
    [[noreturn]] void fail(const std::string& name, const std::string& reason) const;

  private:
    const Node* find(const std::string& name) const;
    const Document* doc_ = nullptr;
    const Node* map_ = nullptr;
};

// What makes a part: its id and type in the circuit and its attributes.
struct PartSpec {
    std::string id;
    std::string type;
    Attributes attrs;
};

class Part {
  public:
    using Terminal = Nets::Terminal;
    virtual ~Part();
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    const std::string& id() const { return id_; }
    const std::string& type() const { return type_; }

    // The terminal of a pin by the name the circuit file writes, or -1 when the part has none.
    virtual Terminal pin(const std::string& name) const;
    // The pin names, for refusals.
    virtual std::string pinList() const;
    // A net the part is on changed level.
    virtual void changed() {}
    // Sets a control, as set-control does; an unknown one throws std::invalid_argument naming
    // the part's controls.
    virtual void setControl(const std::string& name, double value);
    virtual std::vector<std::string> controls() const { return {}; }
    // What a person would see of it now, as text ("lit", "angle 90", the display's rows).
    virtual std::string state() const { return ""; }
    // The bench is running: the circuit is built and the nets have their levels.
    virtual void started() {}
    // How it looks now, for the parts a person looks at (displays, lights); empty for the rest.
    virtual Image picture() const { return {}; }
    // Writes picture() as PNG; false, with the reason in `error`, for a part without a picture
    // or a file that cannot be written.
    bool screenshot(const std::string& path, std::string* error = nullptr) const;

    // The level on one of its pins, through the nets.
    const Level& level(const std::string& pinName) const;

  protected:
    Part(Circuit& circuit, const PartSpec& def);

    // Declares a pin; several names may share one terminal (contacts always joined).
    Terminal addPin(const std::string& name);
    void alias(const std::string& name, Terminal t);
    // A driver on one of its pins, named after the part.
    int addDriver(Terminal t);
    const Level& level(Terminal t) const { return nets().level(t); }

    Circuit& circuit() const { return circuit_; }
    Nets& nets() const { return nets_; }
    Bench& bench() const { return bench_; }
    uint64_t now() const { return bench().now(); }
    // Calls fn at board time t, as Bench::at does, unless the part is gone by then (a circuit
    // destroyed while the bench runs on).
    void at(uint64_t t, std::function<void()> fn);
    // at() as a function, for a member of the part that schedules on its behalf.
    std::function<void(uint64_t, std::function<void()>)> scheduler() {
        return [this](uint64_t t, std::function<void()> fn) { at(t, std::move(fn)); };
    }
    // Records a change of its observable state in the trace, as a number.
    void trace(int32_t value);
    [[noreturn]] void unknownControl(const std::string& name) const;

  private:
    Circuit& circuit_;
    Nets& nets_;  // the circuit's, asked for at every change
    Bench& bench_;
    std::string id_;
    std::string type_;
    std::vector<std::pair<std::string, Terminal>> pins_;
    int32_t traced_ = INT32_MIN;
    int number_ = -1;  // its number in the circuit, once it is among the circuit's parts
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_PART_H
