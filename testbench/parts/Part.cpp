/*
 * Holds what the parts have in common: checked reading of their attributes, and their ties to the
 * nets, the bench clock and the trace. A derived constructor reads its attributes, then registers
 * pins and drivers, and from then on works through at() and trace(). Bad attributes are reported
 * through Attributes::fail(), unknown pins and controls by exceptions that list the valid names.
 * Timers carry the part as their owner, so that destroying it can cancel them.
 */
#include "parts/Part.h"

#include <stdlib.h>

#include <stdexcept>

#include "circuit/Circuit.h"

namespace norv::testbench {

const Node* Attributes::find(const std::string& name) const {
    return map_ != nullptr ? map_->find(name) : nullptr;
}

void Attributes::fail(const std::string& name, const std::string& reason) const {
    // The error points at the attribute itself or, when that is absent, at the map it belongs to.
    // Without a document there is no position to give, so a plain FormatError is thrown. Callers
    // such as flag() and choice() have no return after this call and rely on it not coming back.
    const Node* n = find(name);
    const Node* at = n != nullptr ? n : map_;
    if (doc_ == nullptr || at == nullptr) {
        throw FormatError("attribute " + name + ": " + reason);
    }
    doc_->fail(*at, "attribute " + name + ": " + reason);
}

std::string Attributes::text(const std::string& name, const std::string& fallback) const {
    const Node* n = find(name);
    if (n == nullptr || n->kind == Node::Null) {
        return fallback;
    }
    if (n->kind != Node::Scalar) {
        fail(name, "must be a value, not " + std::string(n->kindName()));
    }
    return n->text;
}

double Attributes::number(const std::string& name, double fallback, double low, double high) const {
    const std::string t = text(name);
    // An empty text counts as absent. The fallback is returned without a range check, so the
    // caller must pass a sensible one.
    if (t.empty()) {
        return fallback;
    }
    char* end = nullptr;
    const double v = strtod(t.c_str(), &end);
    // The whole text must be used up, so "5kg" fails at the k; the comparison of v with itself
    // rejects NaN, which would slip through the range test.
    if (end == t.c_str() || *end != '\0' || !(v == v)) {
        fail(name, "'" + t + "' is not a number");
    }
    if (v < low || v > high) {
        fail(name, "'" + t + "' is outside " + std::to_string(low) + " to " + std::to_string(high));
    }
    return v;
}

bool Attributes::flag(const std::string& name, bool fallback) const {
    if (!has(name)) {
        return fallback;
    }
    const std::string t = text(name);
    if (t == "1" || t == "true") {
        return true;
    }
    // An attribute that is present but empty means false, even where the fallback is true.
    if (t.empty() || t == "0" || t == "false") {
        return false;
    }
    fail(name, "'" + t + "' is neither \"1\" nor \"\"");
}

std::vector<std::string> Attributes::list(const std::string& name,
                                          const std::vector<std::string>& fallback) const {
    const Node* n = find(name);
    // Only an absent or null attribute takes the fallback; an empty list stays empty.
    if (n == nullptr || n->kind == Node::Null) {
        return fallback;
    }
    if (n->kind != Node::List) {
        fail(name, "must be a list of texts");
    }
    std::vector<std::string> items;
    for (const Node& item : n->items) {
        if (item.kind != Node::Scalar) {
            fail(name, "must be a list of texts");
        }
        items.push_back(item.text);
    }
    return items;
}

std::string Attributes::choice(const std::string& name,
                               const std::vector<std::string>& choices) const {
    // The first choice doubles as the default, so choices must not be empty.
    std::string t = text(name, choices.front());
    std::string known;
    for (const std::string& c : choices) {
        if (c == t) {
            return t;
        }
        known += (known.empty() ? "\"" : ", \"") + c + "\"";
    }
    fail(name, "'" + t + "' is not one of " + known);
}

Part::Part(Circuit& circuit, const PartSpec& def)
    : circuit_(circuit),
      nets_(circuit.nets()),
      bench_(circuit.bench()),
      id_(def.id),
      type_(def.type) {}

Part::Terminal Part::addPin(const std::string& name) {
    // Terminals are named by part and pin, so a pin "DT" of the part "cell1" becomes "cell1:DT".
    const Terminal t = nets_.terminal(id_ + ":" + name);
    pins_.emplace_back(name, t);
    return t;
}

void Part::alias(const std::string& name, Terminal t) {
    // Adds a second name for an existing terminal without creating one; both names then show up in
    // pinList().
    pins_.emplace_back(name, t);
}

int Part::addDriver(Terminal t) {
    return nets_.addDriver(t, nets_.name(t));
}

Part::Terminal Part::pin(const std::string& name) const {
    for (const auto& p : pins_) {
        if (p.first == name) {
            return p.second;
        }
    }
    // -1 stands for an unknown name; level() turns it into an exception before it can reach the
    // nets.
    return -1;
}

std::string Part::pinList() const {
    std::string out;
    for (const auto& p : pins_) {
        out += (out.empty() ? "" : ", ") + p.first;
    }
    return out;
}

const Level& Part::level(const std::string& pinName) const {
    const Terminal t = pin(pinName);
    if (t < 0) {
        throw std::invalid_argument(id_ + " has no pin " + pinName + " (pins: " + pinList() + ")");
    }
    return nets().level(t);
}

void Part::unknownControl(const std::string& name) const {
    std::string list;
    // controls() is virtual, so the message lists what the derived part offers. This call always
    // throws, and overrides of setControl() count on that to skip their assignment.
    for (const std::string& c : controls()) {
        list += (list.empty() ? "" : ", ") + c;
    }
    throw std::invalid_argument(id_ + " (" + type_ + ") has no control '" + name + "' (" +
                                (list.empty() ? "it has none" : "controls: " + list) + ")");
}

void Part::setControl(const std::string& name, double) {
    unknownControl(name);
}

// What the part scheduled stays scheduled, and does nothing once the part is gone.
Part::~Part() {
    bench_.cancel(this);
}

void Part::at(uint64_t t, std::function<void()> fn) {
    // Passing this as the owner is what lets the destructor's cancel() find the callbacks, many of
    // which capture the part's pointer.
    bench().at(t, std::move(fn), this);
}

void Part::trace(int32_t value) {
    // Repeated values are dropped, so the trace holds changes and not samples.
    if (value == traced_) {
        return;
    }
    traced_ = value;
    if (number_ < 0) {
        const uint8_t n = circuit_.number(*this);
        // The number is kept only once it lies within the circuit's list of parts; until then each
        // new value looks it up again.
        if (n < circuit_.parts().size()) {
            number_ = n;
        }
        bench_.recordPart(n, value);
        return;
    }
    bench_.recordPart(static_cast<uint8_t>(number_), value);
}

bool Part::screenshot(const std::string& path, std::string* error) const {
    const Image image = picture();
    // A part without a picture is a normal failure, told by the return value; error may be null
    // when the caller does not want the text.
    if (image.empty()) {
        if (error != nullptr) {
            *error = id() + " (" + type() + ") has no picture: it is no display or light";
        }
        return false;
    }
    return writePng(image, path, error);
}

}  // namespace norv::testbench
