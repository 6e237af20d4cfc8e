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
        if (std::find(boards.begin(), boards.end(), p.board) == boards.end()) {
            throw std::invalid_argument("a program for " + p.board +
                                        ", which is no board part of " + circuit +
                                        " (its boards: " + names + ")");
        }
    }
    for (const std::string& b : boards) {
        const auto p = std::find_if(programs.begin(), programs.end(),
                                    [&](const Program& q) { return q.board == b; });
        if (p == programs.end()) {
            throw std::invalid_argument("the board part " + b + " of " + circuit +
                                        " has no program");
        }
        std::vector<std::string> args{"--circuit", circuit, "--circuit-board", b};
        args.insert(args.end(), p->args.begin(), p->args.end());
        add(b, p->path, args);
    }
    for (const Split::Wire& w : split_.wires()) {
        if (w.kind == Split::Wire::Serial) {
            wireTx(w.fromName(), w.toName());
        } else {
            wire(w.fromName(), w.toName());
        }
    }
}

}  // namespace norv::testbench
