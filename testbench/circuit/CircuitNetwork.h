// A circuit file with several board parts run as a network of boards (network/Network.h): each
// board part's id is a board's name, run by the program given for it. Every program loads the
// same file and binds its own part of it (Split.h says which parts are whose), so that its
// refusals name the file's own places; the wires between the boards' pins are the network's.
//
//     CircuitNetwork net("diagram.json", {{"uno1", SENSOR_PROGRAM}, {"uno2", DISPLAY_PROGRAM}});
//     net.run(seconds(2));
//     EXPECT_EQ(net.board("uno1").serial().text(), "T=23.4\r\nT=23.4\r\n...");
#ifndef NORV_TESTBENCH_CIRCUIT_CIRCUITNETWORK_H
#define NORV_TESTBENCH_CIRCUIT_CIRCUITNETWORK_H

#include <string>
#include <vector>

#include "Network.h"
#include "circuit/Split.h"

namespace norv::testbench {

class CircuitNetwork : public Network {
  public:
    // A board part's program (built for the profile its type needs), and runner options for it
    // alone (its scripted inputs...).
    struct Program {
        std::string board;
        std::string path;
        std::vector<std::string> args = {};
    };

    // Throws FormatError (FILE:LINE:COLUMN) for a file it refuses, std::invalid_argument for a
    // board part without a program, a board part with two, or a program for an id that is no
    // board part. A program built for another profile than its board part's type is refused by
    // that board, naming both, as a board of its own refuses it: it ends with status 2 and says
    // so in errors(). So is a part of that board's it cannot build, with its FILE:LINE:COLUMN.
    // Every other board then ends before setup() too, with status 2 (Network::run).
    CircuitNetwork(const std::string& circuit, const std::vector<Program>& programs);

    const Split& split() const { return split_; }

  private:
    Split split_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_CIRCUIT_CIRCUITNETWORK_H
