// A serial port on the bench: the input a test feeds it, on time or answering the program's
// lines, and everything the program wrote to it.
#ifndef NORV_TESTBENCH_SERIALPORT_H
#define NORV_TESTBENCH_SERIALPORT_H

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Time.h"
#include "Trace.h"

namespace norv::testbench {

class SerialPort {
  public:
    // Input that arrives now or at board time t: bytes, a string, or a line ("\n" added).
    void feed(const std::string& bytes);
    void feedAt(uint64_t t, const std::string& bytes);
    void feedLine(const std::string& line) { feed(line + "\n"); }
    void feedLineAt(uint64_t t, const std::string& line) { feedAt(t, line + "\n"); }
    // Answers the program: each line it writes (up to "\n", without "\r\n") is handed to
    // fn, and what fn returns arrives `delay` later. An empty answer sends nothing.
    void respond(std::function<std::string(const std::string& line)> fn, uint64_t delay = 0);

    // Everything the program wrote, as text (up to 16 MiB; report() tells of more), and the
    // same with each byte's board time, from the trace.
    const std::string& text() const { return text_; }
    std::vector<std::pair<uint64_t, uint8_t>> written() const;
    void clearText() { text_.clear(); }
    // Bytes that have arrived and that the program has not read.
    size_t unread() const { return rx_.size(); }
    // At most this many bytes wait to be read (64 KiB unless set; a board has 64). What
    // arrives beyond it is dropped and counted.
    void setReceiveCapacity(size_t n) { rxCapacity_ = n; }
    size_t receiveDropped() const { return rxDropped_; }
    // Takes input from the process's standard input too, without blocking, until it ends.
    void connectTerminal();
    // Copies what the program writes to standard output as well.
    void echo(bool on) { echo_ = on; }

  private:
    friend class Bench;
    void attach(Clock& clock, Trace& trace, uint8_t number);
    // The program's side.
    size_t write(uint8_t c);
    int available();
    int read();
    int peek();
    // What has fallen due arrives first, and finding nothing costs the idle step. Says whether
    // there was input before that step.
    bool receive();
    void arrive(const std::string& bytes);
    void pollTerminal();
    // The port's lines of Bench::report().
    void report(std::string& out) const;

    Clock* clock_ = nullptr;
    Trace* trace_ = nullptr;
    uint8_t number_ = 0;
    std::deque<uint8_t> rx_;
    size_t rxCapacity_ = 65536;
    size_t rxDropped_ = 0;
    std::string text_;
    size_t textDropped_ = 0;
    std::string line_;
    std::function<std::string(const std::string&)> responder_;
    uint64_t responseDelay_ = 0;
    bool terminal_ = false;
    bool echo_ = false;
};

// "1 byte", "2 bytes": for reports.
std::string bytes(size_t n);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_SERIALPORT_H
