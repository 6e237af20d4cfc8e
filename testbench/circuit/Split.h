// How a circuit file with several board parts splits into a network of boards, read from the file
// alone before any board runs. Each board part's id names a board. Every other part is on the
// board whose pins it is wired to, directly or through other parts (breadboards and the ground
// and supply symbols are on every board; a part wired to no board's pin is on the first). The
// wires between two boards' pins are the network's: a transmit pin to another's receive pin a
// serial link one way (its hardware port), SDA to SDA with SCL to SCL the joined I2C bus, any
// other pin to pin a pin wire. Grounds and supplies joined between boards are one ground and
// one supply. Refused (FormatError, FILE:LINE:COLUMN, with the connection's index): a part
// wired to two boards, a device on the joined bus, a serial pin wired to anything but the other
// end of a link, an SDA joined without its SCL or to an SCL, two pins of one board on a net
// with another board's pin.
#ifndef NORV_TESTBENCH_CIRCUIT_SPLIT_H
#define NORV_TESTBENCH_CIRCUIT_SPLIT_H

#include <stddef.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "circuit/Document.h"

namespace norv::testbench {

class Split {
  public:
    // A wire between two boards, as the network wires them.
    struct Wire {
        enum Kind { Serial, I2c, Pin };
        Kind kind;
        std::string from, to;  // board ids: Serial from the sender to the receiver
        int fromEnd, toEnd;    // Serial: the ports (0 Serial, 1..3 Serial1..3); Pin: bench pins
        size_t connection;     // the first connection of the wire, for reports
        // The network's names of the ends: "uno1:Serial", "uno2:I2C", "mega:54".
        std::string fromName() const;
        std::string toName() const;
    };

    explicit Split(const Document& doc);

    // The board parts' ids and types, in the file's order.
    const std::vector<std::string>& boards() const { return boards_; }
    const std::string& type(const std::string& board) const { return types_.at(board); }
    // The board a part is on; empty for the parts every board has (and for an unknown id).
    std::string owner(const std::string& part) const;
    const std::vector<Wire>& wires() const { return wires_; }
    // Whether a connection (by its index) is on a wire between boards, which the network
    // carries: no board's nets have it, so its pins stay the network's.
    bool between(size_t connection) const { return between_.count(connection) != 0; }

  private:
    std::vector<std::string> boards_;
    std::map<std::string, std::string> types_;
    std::map<std::string, std::string> owners_;
    std::vector<Wire> wires_;
    std::set<size_t> between_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_CIRCUIT_SPLIT_H
