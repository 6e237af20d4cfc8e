/*
 * Turns a circuit's board parts into boards of a network and its wires between them into network
 * wires. The constructor first checks the programs against the split's boards, then adds the
 * boards, then the wires, so a bad list is refused before any wire is made.
 */
#include "circuit/CircuitNetwork.h"

#include <algorithm>
#include <stdexcept>

namespace norv::testbench {

CircuitNetwork::CircuitNetwork(const std::string& circuit, const std::vector<Program>& programs)
    : split_(readDocument(circuit)) {
    const std::vector<std::string>& boards = split_.boards();
    std::string names;
    for (const std::string& b : boards) {
        names += (names.empty() ? "" : ", ") + b;
    }
    for (const Program& p : programs) {
        if (std::count_if(programs.begin(), programs.end(),
                          [&](const Program& q) { return q.board == p.board; }) > 1) {
            throw std::invalid_argument("two programs for the board part " + p.board + " of " +
                                        circuit);
        }
        if (std::find(boards.begin(), boards.end(), p.board) == boards.end()) {
            std::string why = "a program for " + p.board;
            why += ", which is no board part of " + circuit;
            why += " (its boards: " + names + ")";
            throw std::invalid_argument(why);
        }
    }
    // Goes by the circuit's boards, not the caller's list, so boards are added in the split's
    // order and one without a program is noticed.
    for (const std::string& b : boards) {
        const auto p = std::find_if(programs.begin(), programs.end(),
                                    [&](const Program& q) { return q.board == b; });
        if (p == programs.end()) {
            std::string why = "the board part " + b;
            why += " of " + circuit + " has no program";
            throw std::invalid_argument(why);
        }
        // For "uno1" this gives --circuit FILE --circuit-board uno1, followed by that program's
        // own options.
        std::vector<std::string> args{"--circuit", circuit, "--circuit-board", b};
        args.insert(args.end(), p->args.begin(), p->args.end());
        add(b, p->path, args);
    }
    for (const Split::Wire& w : split_.wires()) {
        // Serial wires go through wireTx, every other kind through wire.
        if (w.kind == Split::Wire::Serial) {
            wireTx(w.fromName(), w.toName());
        } else {
            wire(w.fromName(), w.toName());
        }
    }
}

}  // namespace norv::testbench
