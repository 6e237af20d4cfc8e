/*
 * Works out how a circuit with several boards divides: which board each part belongs to, and which
 * wires run from board to board. The constructor does it all in passes that depend on their order.
 * It reads the parts, gives each pin named in a connection a node and joins the nodes into nets,
 * gathers the nets that parts bridge into groups with one board each, and last sorts the nets
 * shared by boards into serial, I2C and pin wires. What cannot be divided is refused through
 * doc.fail at the connection concerned. The methods afterwards only look up or format the results.
 */
#include "circuit/Split.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string_view>
#include <utility>

#include "parts/Board.h"
#include "parts/Passives.h"
#include "parts/Registry.h"

namespace norv::testbench {

namespace {

// Disjoint sets over indices. A root is its own parent, and two indices are in one set when find()
// gives the same root.
struct UnionFind {
    std::vector<size_t> parent;
    size_t add() {
        parent.push_back(parent.size());
        return parent.size() - 1;
    }
    size_t find(size_t x) {
        while (parent[x] != x) {
            // Points x at its grandparent on the way up, which shortens the path for later calls.
            // Even a lookup therefore writes to parent.
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }
    void join(size_t a, size_t b) {
        a = find(a);
        b = find(b);
        if (a != b) {
            // The smaller root wins, so a set's root is its smallest index: joining 3 and 1 sets
            // parent[3] to 1. A root found earlier may stop being one after a join, so results of
            // find() are only worth keeping once the joining is over.
            parent[std::max(a, b)] = std::min(a, b);
        }
    }
};

// Port 0 has no number in its name: 0 gives "Serial", 1 gives "Serial1".
std::string portName(int port) {
    return port == 0 ? "Serial" : "Serial" + std::to_string(port);
}

// A board's pin on a connection.
struct Pinned {
    std::string board;
    std::string written;  // the pin as the file writes it
    int pin;
    // The node as first created, before later joins; the net it ended up in is nodes.find(node).
    size_t node;
    // Index into the file's connections, for messages and for pointing at the right line.
    size_t connection;
};

// A message or a key of several pieces.
std::string join(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (const std::string_view p : pieces) {
        out += p;
    }
    return out;
}

// These two types stand for supply rails: they get a rail node and no board.
bool isSymbol(const std::string& type) {
    return type == "wokwi-gnd" || type == "wokwi-vcc";
}

}  // namespace

// What fromEnd means depends on the kind: a port number for Serial and a pin number for Pin. For
// I2C it is not used, as the wire stands for the whole bus. A Serial wire from "uno" with fromEnd
// 1 reads "uno:Serial1".
std::string Split::Wire::fromName() const {
    return from + ":" +
           (kind == Serial ? portName(fromEnd)
            : kind == I2c  ? "I2C"
                           : std::to_string(fromEnd));
}

std::string Split::Wire::toName() const {
    return to + ":" +
           (kind == Serial ? portName(toEnd)
            : kind == I2c  ? "I2C"
                           : std::to_string(toEnd));
}

// Empty for an id that has no entry, such as a breadboard's or a power symbol's, and for parts in
// a file without boards.
std::string Split::owner(const std::string& part) const {
    const auto it = owners_.find(part);
    return it != owners_.end() ? it->second : "";
}

// Leaves the object complete or throws: each refusal goes through doc.fail, and the results are
// not changed later.
Split::Split(const Document& doc) {
    const Node& root = doc.root;
    if (root.kind == Node::Null) {
        doc.fail(root, "the file is empty");
    }
    doc.expect(root, Node::Map, "a circuit file");
    const Node* list = root.find("parts");
    if (list == nullptr) {
        doc.fail(root, "a circuit needs a list of parts");
    }
    doc.expect(*list, Node::List, "parts");
    std::map<std::string, std::string> typeOf;
    std::map<std::string, size_t> lineOf;
    std::vector<std::string> ordinary;  // the parts that are neither boards nor wiring
    for (const Node& p : list->items) {
        doc.expect(p, Node::Map, "a part");
        const Node* id = p.find("id");
        const Node* written = p.find("type");
        if (id == nullptr || id->kind != Node::Scalar || id->text.empty()) {
            doc.fail(id != nullptr ? *id : p, "a part needs an id");
        }
        if (written == nullptr || written->kind != Node::Scalar || written->text.empty()) {
            doc.fail(written != nullptr ? *written : p, "part " + id->text + " needs a type");
        }
        // Needs to stay ahead of the test for visual parts, so that one of those cannot reuse the
        // id of a part already recorded.
        if (lineOf.count(id->text) != 0) {
            doc.fail(*id, "two parts have the id " + id->text + " (the first at line " +
                              std::to_string(lineOf[id->text]) + ")");
        }
        // A visual part enters none of the tables, so a connection that names it is refused below
        // as naming no part.
        if (Registry::parts().visual(written->text)) {
            continue;
        }
        lineOf[id->text] = p.line;
        typeOf[id->text] = written->text;
        if (Board::isBoardType(written->text)) {
            // boards_ keeps the file's order. Its first entry is the default owner further down,
            // and the order also decides how a pair of boards is written.
            boards_.push_back(id->text);
            types_[id->text] = written->text;
            owners_[id->text] = id->text;
        } else if (!Breadboard::isBreadboardType(written->text) && !isSymbol(written->text)) {
            ordinary.push_back(id->text);
        }
    }

    // The nets, as the wires join the parts' pins: a breadboard's holes by strip, every board's
    // ground (and supply) as one rail.
    UnionFind nodes;
    // Maps a pin's key to its node. Two endpoints with the same key are one node, which is how
    // breadboard strips and rails connect without any wire.
    std::map<std::string, size_t> index;
    std::set<size_t> rails;
    const auto node = [&](const std::string& key) {
        const auto it = index.find(key);
        if (it != index.end()) {
            return it->second;
        }
        const size_t n = nodes.add();
        index.emplace(key, n);
        // Rail nodes are remembered because the nets they end up in are left out of every later
        // pass: shared ground or supply does not put parts on one board.
        if (key.compare(0, 5, "rail:") == 0) {
            rails.insert(n);
        }
        return n;
    };
    std::vector<Pinned> pinned;
    std::vector<std::pair<std::string, size_t>> partPins;
    std::vector<const Node*> connections;
    std::vector<size_t> firstEnd;  // a node of each connection (SIZE_MAX for none)
    // Without connections there are no nets, and each ordinary part falls to the first board.
    if (const Node* wired = root.find("connections")) {
        doc.expect(*wired, Node::List, "connections");
        for (size_t i = 0; i < wired->items.size(); ++i) {
            const Node& c = wired->items[i];
            const std::string where = "connection " + std::to_string(i) + ": ";
            connections.push_back(&c);
            doc.expect(c, Node::List, "a connection");
            // Two endpoints are required; the colour and the route after them may be left out and
            // are not read here.
            if (c.items.size() < 2 || c.items.size() > 4) {
                doc.fail(c, "connection " + std::to_string(i) +
                                " must list two endpoints, a colour and a route");
            }
            // SIZE_MAX marks an end that has no node, as with the serial monitor; such a
            // connection joins nothing.
            size_t ends[2] = {SIZE_MAX, SIZE_MAX};
            for (int k = 0; k < 2; ++k) {
                const Node& e = c.items[k];
                if (e.kind != Node::Scalar) {
                    doc.fail(e, where + "an endpoint is \"part:pin\"");
                }
                // Split at the first colon: "uno:13" gives the part "uno" and the pin "13", while
                // ":13" and "uno:" are refused.
                const size_t colon = e.text.find(':');
                if (colon == std::string::npos || colon == 0 || colon + 1 == e.text.size()) {
                    doc.fail(e, where + "'" + e.text + "' is not \"part:pin\"");
                }
                const std::string id = e.text.substr(0, colon);
                const std::string pin = e.text.substr(colon + 1);
                if (id == "$serialMonitor") {
                    continue;
                }
                const auto t = typeOf.find(id);
                if (t == typeOf.end()) {
                    doc.fail(e, join({where, "no part has the id ", id}));
                }
                const std::string& partType = t->second;
                std::string key;
                if (Board::isBoardType(partType)) {
                    const std::string rail = Board::rail(pin);
                    const int n = Board::pinNumber(partType, pin);
                    // The rail is tested before the pin number. Its key leaves out the board's id,
                    // so pins of two boards on the same rail share one node.
                    if (!rail.empty()) {
                        key = "rail:" + rail;
                    } else if (n >= 0) {
                        // The key uses the number, not the spelling, so two names for one pin meet
                        // in one node. The spelling is kept in Pinned for messages.
                        key = id + ":" + std::to_string(n);
                        // Only numbered pins are recorded here. AREF and RESET get a node below
                        // but never count as a board's pin on a net, so they neither claim a part
                        // nor make a wire between boards.
                        pinned.push_back(Pinned{id, pin, n, node(key), i});
                    } else if (pin == "AREF" || pin == "RESET") {
                        key = join({id, ":", pin});
                    } else {
                        doc.fail(e, join({where, id, " (", partType, ") has no pin ", pin}));
                    }
                } else if (Breadboard::isBreadboardType(partType)) {
                    const std::string strip = Breadboard::strip(partType, pin);
                    // Holes of one strip share a key; a hole for which strip() gives nothing
                    // stands for itself.
                    key = id + ":" + (strip.empty() ? pin : strip);
                } else if (isSymbol(partType)) {
                    key = "rail:" + id;
                } else {
                    key = join({id, ":", pin});
                    partPins.emplace_back(id, node(key));
                }
                ends[k] = node(key);
            }
            if (ends[0] != SIZE_MAX && ends[1] != SIZE_MAX) {
                nodes.join(ends[0], ends[1]);
            }
            // Pushed once for each connection, so that its index matches the file's. One end is
            // enough, since both are in the same net after the join.
            firstEnd.push_back(ends[0] != SIZE_MAX ? ends[0] : ends[1]);
        }
    }
    std::set<size_t> railNets;
    // Taken only now that every connection has been joined, as the roots were still changing
    // before.
    for (const size_t r : rails) {
        railNets.insert(nodes.find(r));
    }
    const auto isRail = [&](size_t net) { return railNets.count(net) != 0; };

    // The parts that nets other than the rails join, each group on one board.
    UnionFind groups;
    // Uses the same indices as nodes, so a net's root can be looked up in both. Here each index
    // starts alone, and what is joined are whole nets, through the parts that bridge them.
    groups.parent.resize(nodes.parent.size());
    for (size_t k = 0; k < groups.parent.size(); ++k) {
        groups.parent[k] = k;
    }
    std::map<std::string, size_t> partNet;
    // Take uno:13 to r1:1, r1:2 to led1:A and led1:C to ground. The nets are 0 (uno:13, r1:1), 2
    // (r1:2, led1:A) and a rail. r1 touches 0 and 2 and joins them, so led1 comes into the group
    // of uno:13 although no wire leads it there directly.
    for (const auto& [id, n] : partPins) {
        const size_t net = nodes.find(n);
        if (isRail(net)) {
            continue;
        }
        const auto it = partNet.find(id);
        // The first net outside the rails is enough to remember for a part, because its others are
        // joined to the same group.
        if (it == partNet.end()) {
            partNet.emplace(id, net);
        } else {
            groups.join(it->second, net);
        }
    }
    // Needs the finished groups, so it is a pass of its own. A group without parts is plain wiring
    // between boards, where several boards are allowed.
    std::set<size_t> withParts;
    for (const auto& [id, net] : partNet) {
        withParts.insert(groups.find(net));
    }
    // The first board of each group, in the connections' order; a second one is refused.
    std::map<size_t, std::string> boardOf;
    for (const Pinned& p : pinned) {
        const size_t net = nodes.find(p.node);
        if (isRail(net)) {
            continue;
        }
        const size_t group = groups.find(net);
        // emplace leaves an existing entry alone, so first is the board that reached this group
        // earliest, whether that was just now or before.
        const auto first = boardOf.emplace(group, p.board).first;
        if (first->second == p.board || withParts.count(group) == 0) {
            continue;
        }
        // The part named: one on this net if there is one, else the group's first.
        std::string part;
        for (const auto& [id, n] : partPins) {
            if (nodes.find(n) == net) {
                part = id;
                break;
            }
        }
        // Runs only if no part sits on this net itself. The group then reached the second board
        // through other nets, and the first of its parts in the file's order is named.
        for (size_t k = 0; part.empty() && k < ordinary.size(); ++k) {
            const auto it = partNet.find(ordinary[k]);
            if (it != partNet.end() && groups.find(it->second) == group) {
                part = ordinary[k];
            }
        }
        const std::string where = "connection " + std::to_string(p.connection) + ": ";
        // The role only chooses the message: a device on a joined I2C bus gets advice about the
        // bus, any other part the general rule.
        const Board::Role role = Board::role(type(p.board), p.pin);
        if (role == Board::Role::Sda || role == Board::Role::Scl) {
            doc.fail(*connections[p.connection],
                     where + part + " is on the I2C bus of both " + first->second + " and " +
                         p.board +
                         ": a device on a bus joined between boards is not supported; wire it to "
                         "one board's SDA and SCL, and that board's bus to no other board's");
        }
        doc.fail(*connections[p.connection],
                 where + part + " is wired to two boards, " + first->second + " and " + p.board +
                     ": each part is on one board, and boards meet only by wires between their "
                     "pins");
    }
    for (const std::string& id : ordinary) {
        const auto net = partNet.find(id);
        // A part with no net outside the rails, or in a group no board reaches, goes to the first
        // board. In a file without boards the owner is the empty string.
        const auto board =
            net != partNet.end() ? boardOf.find(groups.find(net->second)) : boardOf.end();
        owners_[id] =
            board != boardOf.end() ? board->second : (boards_.empty() ? "" : boards_.front());
    }

    // The wires between boards: each net with pins of two boards or more, in the file's order.
    std::vector<size_t> order;
    std::map<size_t, std::vector<Pinned>> onNet;
    for (const Pinned& p : pinned) {
        const size_t net = nodes.find(p.node);
        if (isRail(net)) {
            continue;
        }
        std::vector<Pinned>& v = onNet[net];
        if (v.empty()) {
            order.push_back(net);
        }
        // A pin used in several connections of one net is listed once. Twice, it would look like
        // two pins of the same board and be refused below.
        if (std::none_of(v.begin(), v.end(),
                         [&](const Pinned& q) { return q.board == p.board && q.pin == p.pin; })) {
            v.push_back(p);
        }
    }
    // Pairs of boards whose SDA or SCL pins are joined, with the connection that did it. The two
    // are filled from different nets and can only be compared after the loop.
    std::map<std::pair<std::string, std::string>, size_t> sda;
    std::map<std::pair<std::string, std::string>, size_t> scl;
    for (const size_t net : order) {
        const std::vector<Pinned>& v = onNet[net];
        std::set<std::string> distinct;
        for (const Pinned& p : v) {
            distinct.insert(p.board);
        }
        // Pins of a single board make no wire between boards, however many of them share the net.
        if (distinct.size() < 2) {
            continue;
        }
        for (size_t i = 0; i < firstEnd.size(); ++i) {
            // Marks all connections of the net, including those that only lead through a
            // breadboard and name no board themselves.
            if (firstEnd[i] != SIZE_MAX && nodes.find(firstEnd[i]) == net) {
                between_.insert(i);
            }
        }
        const size_t at = v.front().connection;
        const std::string where = "connection " + std::to_string(at) + ": ";
        std::vector<const Pinned*> tx;
        std::vector<const Pinned*> rx;
        std::set<Board::Role> roles;
        std::string described;
        for (const Pinned& p : v) {
            // Stays -1 unless role() fills in a port, and then no port name is printed. The text
            // for a TX pin on port 0 reads like "uno:1 (TX of Serial)".
            int port = -1;
            const Board::Role r = Board::role(type(p.board), p.pin, &port);
            roles.insert(r);
            if (r == Board::Role::Tx) {
                tx.push_back(&p);
            } else if (r == Board::Role::Rx) {
                rx.push_back(&p);
            }
            const char* what = r == Board::Role::Tx    ? " (TX of "
                               : r == Board::Role::Rx  ? " (RX of "
                               : r == Board::Role::Sda ? " (SDA"
                               : r == Board::Role::Scl ? " (SCL"
                                                       : "";
            described += (described.empty() ? "" : ", ") + p.board + ":" + p.written + what +
                         (port >= 0 ? portName(port) : "") + (*what != 0 ? ")" : "");
        }
        if (roles.count(Board::Role::Tx) != 0 || roles.count(Board::Role::Rx) != 0) {
            // The net must hold exactly one TX and one RX, on different boards, and nothing else.
            // A TX joined to another board's ordinary pin is therefore refused too, and does not
            // become a pin wire.
            if (tx.size() != 1 || rx.size() != 1 || v.size() != 2 || tx[0]->board == rx[0]->board) {
                doc.fail(*connections[at], join({where,
                                                 "a serial link joins one board's TX to another "
                                                 "board's RX, one pair to a net; here: ",
                                                 described}));
            }
            int from = 0;
            int to = 0;
            Board::role(type(tx[0]->board), tx[0]->pin, &from);
            Board::role(type(rx[0]->board), rx[0]->pin, &to);
            // The direction is that of the data: from is the board that sends, to the one that
            // receives, and the ends are port numbers.
            wires_.push_back(Wire{Wire::Serial, tx[0]->board, rx[0]->board, from, to, at});
        } else if (roles.count(Board::Role::Sda) != 0 && roles.count(Board::Role::Scl) != 0) {
            doc.fail(*connections[at],
                     join({where, "an SDA pin joined to an SCL pin: ", described}));
        } else if (roles.size() == 1 && *roles.begin() != Board::Role::Plain) {
            auto& joined = *roles.begin() == Board::Role::Sda ? sda : scl;
            for (size_t a = 0; a < v.size(); ++a) {
                for (size_t b = a + 1; b < v.size(); ++b) {
                    if (v[a].board != v[b].board) {
                        // The pair is written in the order of boards_, whichever pin the file
                        // names first. Otherwise SDA could be stored as (a, b) and SCL as (b, a),
                        // and the two would not match below.
                        const auto ia = std::find(boards_.begin(), boards_.end(), v[a].board);
                        const auto ib = std::find(boards_.begin(), boards_.end(), v[b].board);
                        joined.emplace(ia < ib ? std::make_pair(v[a].board, v[b].board)
                                               : std::make_pair(v[b].board, v[a].board),
                                       at);
                    }
                }
            }
        } else {
            // The network joins one pin of each board to a net.
            for (size_t a = 0; a < v.size(); ++a) {
                for (size_t b = a + 1; b < v.size(); ++b) {
                    if (v[a].board == v[b].board) {
                        doc.fail(
                            *connections[v[b].connection],
                            join(
                                {"connection ", std::to_string(v[b].connection), ": ", v[a].board,
                                 ":", v[a].written, " and ", v[b].board, ":", v[b].written,
                                 " are on one net with another board's pin: a wire ",
                                 "between boards joins one pin of each board; here: ", described}));
                    }
                }
            }
            // One wire for each pair of boards: a net with pins of three boards gives three wires,
            // all with the same connection.
            for (size_t a = 0; a < v.size(); ++a) {
                for (size_t b = a + 1; b < v.size(); ++b) {
                    if (v[a].board != v[b].board) {
                        wires_.push_back(
                            Wire{Wire::Pin, v[a].board, v[b].board, v[a].pin, v[b].pin, at});
                    }
                }
            }
        }
    }
    // Goes both ways, since either line may be the one that is missing its partner.
    for (const auto* line : {&sda, &scl}) {
        const auto& other = line == &sda ? scl : sda;
        for (const auto& [pair, at] : *line) {
            if (other.count(pair) == 0) {
                doc.fail(*connections[at], "connection " + std::to_string(at) + ": the " +
                                               (line == &sda ? "SDA" : "SCL") + " pins of " +
                                               pair.first + " and " + pair.second +
                                               " are joined, but not their " +
                                               (line == &sda ? "SCL" : "SDA") +
                                               " pins: the joined I2C bus needs both");
            }
        }
    }
    for (const auto& [pair, at] : sda) {
        // Both maps hold the same pairs by now, so scl[pair] finds an entry and adds none. The
        // wire carries the earlier of the two connections: SDA at 4 and SCL at 3 give 3. I2C wires
        // come after the serial and pin wires in the list.
        wires_.push_back(Wire{Wire::I2c, pair.first, pair.second, 0, 0, std::min(at, scl[pair])});
    }
}

}  // namespace norv::testbench
