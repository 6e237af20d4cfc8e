/*
 * Turns a parsed circuit document into live parts and joined nets, refusing what does not fit at
 * its place in the document. load() works in a fixed order: the split when one board is asked for,
 * then the parts, the board's profile, the wires, the nets and last each part's started(). Wires
 * come after parts because the parts' pins supply the terminals. A part's index in parts_ is its
 * number in the trace and also leads back to its node during loading. Later, lookups search parts_
 * by id, and a clash of drivers comes back through contention().
 */
#include "circuit/Circuit.h"

#include <algorithm>

#include "Arduino.h"
#include "parts/Board.h"
#include "parts/Registry.h"

namespace norv::testbench {

Circuit::Circuit(Bench& bench, const std::string& path) : bench_(bench), file_(path) {
    load(readDocument(path));
}

Circuit::Circuit(Bench& bench, const std::string& text, const std::string& file)
    : bench_(bench), file_(file) {
    load(parseDocument(text, file));
}

// only_ must be set before load() runs, because a non-empty only_ is what makes load() build the
// split and leave out other boards' parts.
Circuit::Circuit(Bench& bench, const std::string& path, const Only& board)
    : bench_(bench), file_(path), only_(board.board) {
    load(readDocument(path));
}

Circuit::Circuit(Bench& bench, const std::string& text, const std::string& file, const Only& board)
    : bench_(bench), file_(file), only_(board.board) {
    load(parseDocument(text, file));
}

// The bench outlives the circuit, so its pin watcher is cleared here, while the parts and nets
// still exist; members are destroyed only after this body.
Circuit::~Circuit() {
    bench_.watchPins(nullptr);
}

std::unique_ptr<Circuit> loadCircuit(Bench& bench, const std::string& path) {
    return std::make_unique<Circuit>(bench, path);
}

void Circuit::load(const Document& doc) {
    const Node& root = doc.root;
    if (root.kind == Node::Null) {
        doc.fail(root, "the file is empty");
    }
    doc.expect(root, Node::Map, "a circuit file");
    doc.onlyKeys(
        root,
        {"version", "author", "editor", "parts", "connections", "serialMonitor", "dependencies"},
        "the circuit");
    if (const Node* version = root.find("version")) {
        if (version->kind != Node::Scalar || version->text != "1") {
            doc.fail(*version, "version must be 1");
        }
    }
    if (const Node* monitor = root.find("serialMonitor")) {
        doc.expect(*monitor, Node::Map, "serialMonitor");
        doc.onlyKeys(*monitor, {"newline", "display", "collapse", "convertEol"}, "serialMonitor");
        if (const Node* nl = monitor->find("newline")) {
            const std::vector<std::pair<std::string, std::string>> endings{
                {"lf", "\n"}, {"cr", "\r"}, {"crlf", "\r\n"}, {"none", ""}};
            // Without a newline key the default "\n" stays. A value that matches no entry, or is
            // not a scalar, is refused rather than ignored.
            bool known = false;
            for (const auto& e : endings) {
                if (nl->kind == Node::Scalar && nl->text == e.first) {
                    newline_ = e.second;
                    known = true;
                }
            }
            if (!known) {
                doc.fail(*nl, "newline must be lf, cr, crlf or none");
            }
        }
    }
    const Node* list = root.find("parts");
    if (list == nullptr) {
        doc.fail(root, "a circuit needs a list of parts");
    }
    doc.expect(*list, Node::List, "parts");
    // The split is made before any part, since the loop below asks it for each part's owner. An id
    // that is no board part is refused here, with the boards that could have been meant.
    if (!only_.empty()) {
        split_.emplace(doc);
        const std::vector<std::string>& boards = split_->boards();
        if (std::find(boards.begin(), boards.end(), only_) == boards.end()) {
            std::string names;
            for (const std::string& b : boards) {
                names += (names.empty() ? "" : ", ") + b;
            }
            doc.fail(*list, "no board part has the id " + only_ +
                                " (its boards: " + (names.empty() ? "none" : names) + ")");
        }
    }
    Registry& registry = Registry::parts();
    // Runs parallel to parts_: where[i] is the node parts_[i] was made from. Parts that are
    // skipped enter neither, so an index found in one is valid in the other.
    std::vector<const Node*> where;
    for (const Node& p : list->items) {
        doc.expect(p, Node::Map, "a part");
        doc.onlyKeys(p, {"id", "type", "attrs", "left", "top", "rotate", "hide"}, "a part");
        const Node* id = p.find("id");
        const Node* type = p.find("type");
        if (id == nullptr || id->kind != Node::Scalar || id->text.empty()) {
            doc.fail(id != nullptr ? *id : p, "a part needs an id");
        }
        if (type == nullptr || type->kind != Node::Scalar || type->text.empty()) {
            doc.fail(type != nullptr ? *type : p, "part " + id->text + " needs a type");
        }
        for (size_t i = 0; i < parts_.size(); ++i) {
            if (parts_[i]->id() == id->text) {
                doc.fail(*id, "two parts have the id " + id->text + " (the first at line " +
                                  std::to_string(where[i]->line) + ")");
            }
        }
        // A type that is only visual gets no Part and no number, and its attributes are not looked
        // at.
        if (registry.visual(type->text)) {
            continue;
        }
        // Another board's part is that board's program's.
        if (split_ && !split_->owner(id->text).empty() && split_->owner(id->text) != only_) {
            continue;
        }
        const PartFactory* make = registry.find(type->text);
        if (make == nullptr) {
            std::string known;
            for (const std::string& t : registry.types()) {
                known += (known.empty() ? "" : ", ") + t;
            }
            doc.fail(*type, "unknown part type " + type->text + " (supported: " + known + ")");
        }
        const Node* attrs = p.find("attrs");
        if (attrs != nullptr && attrs->kind != Node::Null) {
            doc.expect(*attrs, Node::Map, "attrs");
        }
        // Attributes takes a null node when attrs is absent or null, so a part without attributes
        // goes through the same factory call.
        const PartSpec def{
            id->text, type->text,
            Attributes(&doc, attrs != nullptr && attrs->kind == Node::Map ? attrs : nullptr)};
        // Numbers are uint8_t: 255 parts take 0 to 254, and number() can still return 255 for a
        // part that is not in the list.
        if (parts_.size() >= 255) {
            doc.fail(p, "more than 255 parts");
        }
        std::unique_ptr<Part> made = (*make)(*this, def);
        // The board is recognised by its class, not its type name. board_ only borrows the
        // pointer; parts_ owns the object.
        if (auto* b = dynamic_cast<Board*>(made.get())) {
            if (board_ != nullptr) {
                doc.fail(*type, "a second board (" + id->text +
                                    "): a circuit of several boards runs as a network, each "
                                    "board a program of its own (CircuitNetwork; the runner's "
                                    "--circuit FILE with --board ID=PROGRAM for each board)");
            }
            board_ = b;
        }
        // Must come before the push_back: the size is then still the new part's index, the same
        // value number() returns for it afterwards.
        bench_.namePart(static_cast<uint8_t>(parts_.size()), id->text);
        parts_.push_back(std::move(made));
        where.push_back(&p);
    }
    // number() gives the board's index, and where[] turns it into the node, so the refusal points
    // at the board's type in the document.
    if (board_ != nullptr && board_->profile() != norv::boardProfile()) {
        const Node& at = *where[number(*board_)]->find("type");
        doc.fail(at, "the board " + board_->id() + " (" + board_->type() + ") is BOARD " +
                         board_->profile() + ", but this program is built for BOARD " +
                         norv::boardProfile());
    }
    if (const Node* wires = root.find("connections")) {
        connect(doc, *wires);
    }
    // The handler and the clock are in place before build(), and connect() has by then filled the
    // records that contention() reads.
    nets_.onContention(
        [this](const std::string& a, const std::string& b, int net) { contention(a, b, net); });
    nets_.setClock(&bench_.clock());
    nets_.build();
    // A part that cannot run as wired (its refusal needs the nets built) is refused at its place
    // in the file.
    for (size_t i = 0; i < parts_.size(); ++i) {
        // started() knows the reason but not the position, so its FormatError is thrown again
        // through doc.fail with the part's node.
        try {
            parts_[i]->started();
        } catch (const FormatError& e) {
            doc.fail(*where[i], e.what());
        }
    }
}

// Resolves both ends of each wire to terminals and joins them. Each connection that gets past the
// checks leaves its text in connectionText_, joined or not, so that connection i is always entry i
// there.
void Circuit::connect(const Document& doc, const Node& list) {
    doc.expect(list, Node::List, "connections");
    for (size_t i = 0; i < list.items.size(); ++i) {
        const Node& c = list.items[i];
        doc.expect(c, Node::List, "a connection");
        if (c.items.size() < 2 || c.items.size() > 4) {
            doc.fail(c, "connection " + std::to_string(i) +
                            " must list two endpoints, a colour and a route");
        }
        Nets::Terminal ends[2];
        // Set when an end is a pin of another board or of its parts, other than a ground or supply
        // pin of the board itself; the wire then joins nothing here.
        bool others = false;
        for (int k = 0; k < 2; ++k) {
            const Node& e = c.items[k];
            if (e.kind != Node::Scalar) {
                doc.fail(e, "connection " + std::to_string(i) + ": an endpoint is \"part:pin\"");
            }
            std::string text = e.text;
            if (split_) {
                // A wire to another board's part is that board's; to its ground or supply, it
                // is to this board's (the boards' grounds are one).
                const std::string id = text.substr(0, text.find(':'));
                const std::string owner = split_->owner(id);
                if (!owner.empty() && owner != only_) {
                    const std::string rail = Board::rail(text.substr(text.find(':') + 1));
                    if (id != owner || rail.empty()) {
                        others = true;
                        continue;
                    }
                    // With only_ "uno1", an end on uno2 whose rail is "GND" is read as "uno1:GND",
                    // so this board's part still gets its ground.
                    text = only_ + ":" + rail;
                }
            }
            ends[k] = endpoint(doc, e, i, text);
        }
        connectionText_.push_back(c.items[0].text + " - " + c.items[1].text);
        if (others || (split_ && split_->between(i))) {
            continue;
        }
        // endpoint() gives -1 for the serial monitor, which has no terminal; such a wire is
        // accepted but joins no net.
        if (ends[0] >= 0 && ends[1] >= 0) {
            nets_.join(ends[0], ends[1]);
            firsts_.emplace_back(ends[0], i);
        }
        // The serial monitor listens on the port whose transmit pin it is wired to.
        for (int k = 0; k < 2; ++k) {
            // On an atmega2560, a monitor wired to pin 16 listens to port 2, and one wired to any
            // pin but 18, 16 or 14 to port 0. Other profiles give port 0 whatever the pin.
            if (c.items[k].text == "$serialMonitor:RX" && board_ != nullptr) {
                const std::string other = c.items[1 - k].text;
                const size_t colon = other.find(':');
                if (other.substr(0, colon) == board_->id()) {
                    const int pin = board_->benchPin(other.substr(colon + 1));
                    const int port = pin == 18 ? 1 : pin == 16 ? 2 : pin == 14 ? 3 : 0;
                    serialPort_ =
                        static_cast<uint8_t>(board_->profile() == "atmega2560" ? port : 0);
                }
            }
        }
    }
}

Nets::Terminal Circuit::endpoint(const Document& doc, const Node& at, size_t index,
                                 const std::string& text) {
    const size_t colon = text.find(':');
    const std::string where = "connection " + std::to_string(index) + ": ";
    // Refuses a missing colon, an empty id and an empty pin. The first colon divides the text, so
    // a later one would belong to the pin's name.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        doc.fail(at, where + "'" + text + "' is not \"part:pin\"");
    }
    const std::string id = text.substr(0, colon);
    const std::string pin = text.substr(colon + 1);
    if (id == "$serialMonitor") {
        if (pin != "TX" && pin != "RX") {
            doc.fail(at, where + "the serial monitor's pins are TX and RX, not " + pin);
        }
        return -1;
    }
    const Part* named = find(id);
    if (named == nullptr) {
        doc.fail(at, where + "no part has the id " + id);
    }
    const Nets::Terminal t = named->pin(pin);
    if (t < 0) {
        doc.fail(at, where + id + " (" + named->type() + ") has no pin " + pin +
                         " (pins: " + named->pinList() + ")");
    }
    return t;
}

// Scans firsts_ in file order and names the first connection whose terminal lies on the net. If
// none does, the message simply leaves the connection out.
void Circuit::contention(const std::string& a, const std::string& b, int net) {
    std::string connection;
    for (const auto& f : firsts_) {
        if (nets_.net(f.first) == net) {
            connection =
                "connection " + std::to_string(f.second) + " (" + connectionText_[f.second] + "): ";
            break;
        }
    }
    throw ContentionError(file_ + ": " + connection + a + " and " + b +
                          " drive one net against each other at " + formatTime(bench_.now()) +
                          " (" + nets_.describe(net) + ")");
}

Part* Circuit::find(const std::string& id) const {
    for (const auto& p : parts_) {
        if (p->id() == id) {
            return p.get();
        }
    }
    return nullptr;
}

Part& Circuit::part(const std::string& id) const {
    Part* p = find(id);
    if (p == nullptr) {
        throw std::invalid_argument(file_ + " has no part " + id);
    }
    return *p;
}

std::string Circuit::profile() const {
    return board_ != nullptr ? board_->profile() : "";
}

// Compares addresses, not ids. For a part still being built by its factory, which is not in parts_
// yet, the result is the size, exactly the index it is about to take.
uint8_t Circuit::number(const Part& part) const {
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (parts_[i].get() == &part) {
            return static_cast<uint8_t>(i);
        }
    }
    return static_cast<uint8_t>(parts_.size());
}

// An endpoint without a colon and one with an unknown id end in the same exception; the pin's name
// is left to the part to judge.
const Level& Circuit::level(const std::string& endpoint) const {
    const size_t colon = endpoint.find(':');
    const Part* p = colon == std::string::npos ? nullptr : find(endpoint.substr(0, colon));
    if (p == nullptr) {
        throw std::invalid_argument(file_ + " has no part for " + endpoint);
    }
    return p->level(endpoint.substr(colon + 1));
}

}  // namespace norv::testbench
