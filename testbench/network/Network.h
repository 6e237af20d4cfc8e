// Several boards, each its own sketch program in a process of its own, on one board time and
// wired together: serial ports (each end's TX to the other's RX, at each end's line rate), pins
// (what one board's pin drives is the other's input, firing its interrupts; two outputs that
// fight stop the board whose change made the fight) and I2C buses joined
// (a controller's transaction reaches the target on another board, whose onReceive or onRequest
// answers within it). Each board keeps its own bench; the network gathers what each recorded.
//
//     Network net;
//     net.add("sensor", SENSOR_PROGRAM).add("display", DISPLAY_PROGRAM, {"--i2c", "0x27=lcd"});
//     net.wire("sensor:Serial1", "display:Serial");
//     net.run(seconds(5));
//     EXPECT_EQ(net.board("display").serial().text(), "ready\r\n");
#ifndef NORV_TESTBENCH_NETWORK_NETWORK_H
#define NORV_TESTBENCH_NETWORK_NETWORK_H

#include <stddef.h>
#include <stdint.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Time.h"
#include "Trace.h"

namespace norv::testbench {

class Network {
  public:
    // What one board did, read back from its trace once the run is over.
    class Board {
      public:
        struct Port {
            std::string text_;
            std::vector<std::pair<uint64_t, uint8_t>> written_;
            // Everything the board wrote to the port, and each byte with its board time.
            const std::string& text() const { return text_; }
            const std::vector<std::pair<uint64_t, uint8_t>>& written() const { return written_; }
        };
        const std::string& name() const { return name_; }
        // 0 is Serial, 1 to 3 are Serial1 to Serial3.
        const Port& serial(uint8_t port = 0) const { return ports_.at(port); }
        // Every change of one kind on a pin, with its board time, as Pin::history gives it.
        std::vector<std::pair<uint64_t, int>> history(uint8_t pin,
                                                      Entry::Kind kind = Entry::Digital) const;
        const Trace& trace() const { return trace_; }
        // The program's standard output (its Serial, LCDs printed at the end) and error.
        const std::string& output() const { return output_; }
        const std::string& errors() const { return errors_; }
        // The exit status (as a shell shows it: 128 + N for signal N); 0 at the bound, 4 when
        // its pin fought another board's.
        int status() const { return status_; }
        // How it ended, in a sentence, when it did not end at the bound; else empty.
        const std::string& ending() const { return ending_; }

      private:
        friend class Network;
        std::string name_;
        std::string program_;
        std::vector<std::string> args_;
        std::vector<Port> ports_{4};
        Trace trace_{SIZE_MAX};
        std::string output_;
        std::string errors_;
        int status_ = 0;
        std::string ending_;
    };

    Network();
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Adds a board: a sketch program (built by norv_add_sketch) and options of the sketch
    // runner for it alone (its scripted inputs, its --i2c models...). Names are letters,
    // digits, '_' and '-'; at most 8 boards. Throws std::invalid_argument for a bad or second
    // name.
    Network& add(const std::string& name, const std::string& program,
                 std::vector<std::string> args = {});
    // Wires two ends: "NAME:Serial" to "NAME:Serial3" (a port: each end's TX to the other's
    // RX), "NAME:PIN" (a pin number, or A0..: the board's own profile resolves it; pins wired
    // together are one net, with at most one pin of each board), "NAME:I2C" (the buses
    // joined). Throws std::invalid_argument naming the end it cannot read.
    Network& wire(const std::string& a, const std::string& b);
    // Wires one way: the port `from`'s TX to the port `to`'s RX (named as wire() names
    // ports); nothing goes back on it.
    Network& wireTx(const std::string& from, const std::string& to);
    // Options every board runs with (a hang limit, --no-line-rate...).
    Network& common(std::vector<std::string> args);

    // Runs every board from board time 0 until `until` (microseconds). No board runs setup()
    // until every board has taken its inputs; when one refuses them (status 2), or cannot
    // start, every other ends before setup() with status 2 too.
    // Gives 0 when every board ran to it, otherwise 1; report() says what happened.
    int run(uint64_t until);

    const Board& board(const std::string& name) const;
    const std::vector<Board>& boards() const { return boards_; }
    // A line for each board that did not end at the bound (a hang, a crash), with its name,
    // then each board's own report (dropped input, garbled bytes), its lines after its name.
    std::string report() const;
    // One trace of every board, in board-time order, the board listed first first at the same
    // time: CSV with a board column (time_us,board,kind,where,value).
    void writeTrace(std::ostream& out) const;
    // Where the boards' own traces are kept (NAME.csv, or NAME.vcd with `vcd`), instead of a
    // folder of the run's own that is removed at the end.
    void keepTraces(const std::string& folder, bool vcd = false);

  private:
    std::vector<Board> boards_;
    std::vector<std::string> common_;
    struct End {
        size_t board;
        std::string what;  // "Serial1", "I2C", or a pin ("13", "A0")
    };
    std::vector<std::pair<End, End>> wires_;
    std::vector<std::pair<End, End>> sends_;  // one way, from the first's TX
    std::string folder_;
    bool keep_ = false;
    bool vcd_ = false;
    End end(const std::string& text) const;
    // The pin ends the wires join, net by net.
    std::vector<std::vector<End>> pinNets() const;
    // Reads what a board left in the run's folder once it has ended.
    void gather(Board& b) const;
    // Refuses a second wire from a port's TX.
    void transmitting(const End& port) const;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_NETWORK_NETWORK_H
