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

// The time a serial line takes: each byte is ten bit times (start, eight data bits, stop) at the
// rate begin() set, counted exactly, so a byte at 9600 baud takes 1041 2/3 us and three take
// 3125 us.
class Line {
  public:
    explicit Line(unsigned long baud = 0)
        : baud_(baud),
          whole_(baud != 0 ? kTenBits / baud : 0),
          part_(baud != 0 ? kTenBits % baud : 0) {}
    unsigned long baud() const { return baud_; }
    // A byte that starts when the line is free, or at `now` if it is free earlier; returns the
    // board time (rounded up to a microsecond) at which its stop bit ends.
    uint64_t send(uint64_t now);
    // The board time at which the last byte sent ends.
    uint64_t free() const { return us_ + (frac_ > 0 ? 1 : 0); }

  private:
    static constexpr uint64_t kTenBits = 10000000u;  // ten bit times, in units of 1 / baud us

    unsigned long baud_;
    uint64_t whole_;  // a byte's time: whole_ + part_ / baud_ us
    uint64_t part_;
    uint64_t us_ = 0;    // the line is free from us_ + frac_ / baud_ microseconds
    uint64_t frac_ = 0;  // in units of 1 / baud_ us, below baud_
};

// The last bytes a port's program wrote, as a ring kept where a supervising process can read
// it after this one has died (shared memory): what the sketch printed last.
struct SerialTail {
    volatile uint64_t written = 0;  // bytes written in all; the ring holds the last of them
    char bytes[1024] = {};
};

class SerialPort {
  public:
    // The board's transmit buffer: this many bytes may wait to be sent.
    static constexpr size_t kTransmitBuffer = 64;

    // Input that arrives now or at board time t: bytes, a string, or a line ("\n" added). Once
    // the program has set a line rate (begin), the bytes come one after the other at that rate,
    // the first ten bit times after t; before that, and with the line rate off, all at once.
    void feed(const std::string& bytes);
    void feedAt(uint64_t t, const std::string& bytes);
    void feedLine(const std::string& line) { feed(line + "\n"); }
    void feedLineAt(uint64_t t, const std::string& line) { feedAt(t, line + "\n"); }
    // Input that is already waiting to be read, whatever the line rate.
    void feedWaiting(const std::string& bytes) { arrive(bytes); }
    // Answers the program: each line it writes (up to "\n", without "\r\n") is handed to
    // fn, and what fn returns arrives `delay` later. An empty answer sends nothing.
    void respond(std::function<std::string(const std::string& line)> fn, uint64_t delay = 0);
    // Every byte the program writes also goes to `tail` (nullptr: none).
    void setTail(SerialTail* tail) { tail_ = tail; }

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
    // Hands each byte the program writes to fn as well, with the board time its stop bit ends
    // (the time of the write with no line rate) and the line rate: a wire to another board.
    void onSent(std::function<void(uint64_t end, uint8_t c, unsigned long baud)> fn) {
        sent_ = std::move(fn);
    }
    // Copies what the program writes to standard output as well.
    void echo(bool on) { echo_ = on; }
    // The line rate begin() set, in baud; 0 before begin(), after end() and with the line rate
    // off, when bytes take no board time.
    unsigned long baud() const { return lineRate_ ? baud_ : 0; }
    // A software serial port listens while the program has it listen (begin or listen); what
    // arrives while it does not is lost, as on a board, and counted. A hardware port always
    // listens.
    bool listening() const { return listening_; }
    size_t lostNotListening() const { return notListening_; }

  private:
    friend class Bench;
    void attach(Clock& clock, Trace& trace, uint8_t number);
    // A software serial port on its receive and transmit pins: its trace entries are on those
    // pins, and a write waits until its byte is on the line, as the board's library sends.
    void attachPins(Clock& clock, Trace& trace, uint8_t rx, uint8_t tx);
    void listen(bool on);
    // Whether bytes were dropped for a full receive buffer since the last call.
    bool overflowed() {
        const bool dropped = rxDropped_ != overflowSeen_;
        overflowSeen_ = rxDropped_;
        return dropped;
    }
    // The program's side.
    size_t write(uint8_t c);
    int available();
    int read();
    int peek();
    void begin(unsigned long baud);
    void end();
    // Room in the transmit buffer. A poll of a buffer that is not empty costs the idle step, so
    // a wait for room ends.
    int availableForWrite();
    // Waits until the last byte written has been sent.
    void flush();
    void setLineRate(bool on) { lineRate_ = on; }
    // Drops from the transmit buffer what has been sent by now.
    void drain();
    // Input on the line: each byte arrives when its stop bit ends.
    void arriveOnLine(const std::string& bytes);
    void pump();
    // What has fallen due arrives first, and finding nothing costs the idle step. Says whether
    // there was input before that step.
    bool receive();
    void arrive(const std::string& bytes);
    void pollTerminal();
    // The port's lines of Bench::report().
    void report(std::string& out) const;

    Clock* clock_ = nullptr;
    Trace* trace_ = nullptr;
    std::string name_ = "Serial";
    Entry::Kind txKind_ = Entry::Tx;
    Entry::Kind rxKind_ = Entry::Rx;
    uint8_t txWhere_ = 0;
    uint8_t rxWhere_ = 0;
    bool software_ = false;
    bool listening_ = true;
    size_t notListening_ = 0;
    std::deque<uint8_t> rx_;
    size_t rxCapacity_ = 65536;
    size_t rxDropped_ = 0;
    size_t overflowSeen_ = 0;  // rxDropped_ at the latest overflowed()
    std::string text_;
    size_t textDropped_ = 0;
    std::string line_;
    std::function<std::string(const std::string&)> responder_;
    std::function<void(uint64_t, uint8_t, unsigned long)> sent_;
    uint64_t responseDelay_ = 0;
    bool terminal_ = false;
    bool echo_ = false;
    bool lineRate_ = true;
    unsigned long baud_ = 0;
    Line tx_;
    Line rxLine_;
    std::deque<uint64_t> sending_;  // when each byte in the transmit buffer will have been sent
    std::deque<std::pair<uint64_t, uint8_t>> onLine_;  // input on its way, with its arrival
    bool pumping_ = false;  // an arrival of onLine_'s first byte is scheduled
    size_t scheduled_ = 0;  // bytes of feedAt() not yet due
    SerialTail* tail_ = nullptr;
};

// "1 byte", "2 bytes": for reports.
std::string bytes(size_t n);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_SERIALPORT_H
