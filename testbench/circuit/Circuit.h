// A circuit file on the bench: its parts, made from the catalogue (parts/Registry.h) by type,
// and its wires, made into nets (Nets.h). The board part binds the board's pins to the bench's:
// what the program drives reaches the nets, and what the nets hold reaches the program's reads.
// Everything is checked when the file loads, before the program runs; a part's handle comes by
// id and type:
//
//     Circuit circuit(bench, "diagram.json");
//     circuit.part<Pushbutton>("btn1").press();
//     EXPECT_TRUE(circuit.part<Led>("led1").lit());
#ifndef NORV_TESTBENCH_CIRCUIT_CIRCUIT_H
#define NORV_TESTBENCH_CIRCUIT_CIRCUIT_H

#include <stdint.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bench.h"
#include "circuit/Document.h"
#include "circuit/Nets.h"
#include "circuit/Split.h"
#include "parts/Part.h"

namespace norv::testbench {

// Two strong drivers fought on a net while the program ran: a ContentionError (Bench.h) whose
// what() names the file, a connection of the net, both drivers and the board time.

class Board;

class Circuit {
  public:
    // Loads a circuit file, or the text of one (`file` names it in refusals); refusals throw
    // FormatError ("FILE:LINE:COLUMN: reason"). The circuit stays bound to the bench until it
    // is destroyed, which it must be before the bench.
    Circuit(Bench& bench, const std::string& path);
    Circuit(Bench& bench, const std::string& text, const std::string& file);
    // One board of a circuit with several board parts (Split.h): the bench is the board part
    // `board`, and it has the parts wired to that board alone; the others' ground and supply
    // pins are its own.
    struct Only {
        std::string board;
    };
    Circuit(Bench& bench, const std::string& path, const Only& board);
    Circuit(Bench& bench, const std::string& text, const std::string& file, const Only& board);
    ~Circuit();
    Circuit(const Circuit&) = delete;
    Circuit& operator=(const Circuit&) = delete;

    // A part by id; a missing id, or one of another type, throws std::invalid_argument.
    Part& part(const std::string& id) const;
    template <class T>
    T& part(const std::string& id) const {
        T* p = dynamic_cast<T*>(&part(id));
        if (p == nullptr) {
            throw std::invalid_argument("part '" + id + "' of " + file_ + " is a " +
                                        part(id).type() + ", not the type asked for");
        }
        return *p;
    }
    Part* find(const std::string& id) const;
    const std::vector<std::unique_ptr<Part>>& parts() const { return parts_; }

    Bench& bench() const { return bench_; }
    Nets& nets() { return nets_; }
    const Nets& nets() const { return nets_; }
    const std::string& file() const { return file_; }
    // The board part (null when the file has none) and the profile its type needs.
    Board* board() const { return board_; }
    std::string profile() const;
    // The part's number in the trace (Entry::Part).
    uint8_t number(const Part& part) const;
    // The level at "part:pin", through the nets; throws std::invalid_argument for an unknown
    // endpoint.
    const Level& level(const std::string& endpoint) const;
    // The serial monitor's line ending (serialMonitor.newline): "\n" unless the file says.
    const std::string& newline() const { return newline_; }
    // The port the serial monitor is wired to (0, Serial, unless $serialMonitor says).
    uint8_t serialPort() const { return serialPort_; }

  private:
    void load(const Document& doc);
    void connect(const Document& doc, const Node& list);
    Nets::Terminal endpoint(const Document& doc, const Node& at, size_t index,
                            const std::string& text);
    [[noreturn]] void contention(const std::string& a, const std::string& b, int net);

    Bench& bench_;
    std::string file_;
    std::string only_;
    std::optional<Split> split_;  // with only_: how the boards share the file
    Nets nets_;
    std::vector<std::unique_ptr<Part>> parts_;
    Board* board_ = nullptr;
    std::string newline_ = "\n";
    // A terminal of each connection and the connection's index, for reports.
    std::vector<std::pair<Nets::Terminal, size_t>> firsts_;
    uint8_t serialPort_ = 0;
    std::vector<std::string> connectionText_;
};

// The same, as an object a test or the runner keeps.
std::unique_ptr<Circuit> loadCircuit(Bench& bench, const std::string& path);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_CIRCUIT_CIRCUIT_H
