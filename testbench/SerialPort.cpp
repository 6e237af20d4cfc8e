/*
 * Emulates serial ports against the bench's clock. A port needs attach() or attachPins() first,
 * since the rest works through clock_ and trace_. Output is timed by sending_, a queue of the
 * moments at which written bytes are out; input goes from feed() over onLine_ and pump() into rx_,
 * where the program reads it. At a baud() of 0 both directions skip this timing.
 */
#include "SerialPort.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>

#include "Output.h"

namespace norv::testbench {

namespace {

// At most this many bytes of a port's text are kept.
const size_t kTextLimit = size_t{16} << 20;

}  // namespace

std::string bytes(size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// A byte starts when the line is free, or now if it is idle. The fraction of a microsecond is
// carried in units of 1/baud_, so long runs do not drift: with baud_ 9600 and part_ 6400, frac_
// goes 6400, 3200, 0, and the second and third bytes each take one microsecond more than whole_.
uint64_t Line::send(uint64_t now) {
    if (now > us_ || (now == us_ && frac_ == 0)) {
        us_ = now;
        frac_ = 0;
    }
    us_ += whole_;
    frac_ += part_;
    if (frac_ >= baud_) {
        frac_ -= baud_;
        ++us_;
    }
    return free();
}

void SerialPort::attach(Clock& clock, Trace& trace, uint8_t number) {
    clock_ = &clock;
    trace_ = &trace;
    txWhere_ = number;
    rxWhere_ = number;
    name_ = number == 0 ? "Serial" : "Serial" + std::to_string(number);
}

void SerialPort::attachPins(Clock& clock, Trace& trace, uint8_t rx, uint8_t tx) {
    clock_ = &clock;
    trace_ = &trace;
    software_ = true;
    // Until listen(true), arriving bytes are only counted as lost.
    listening_ = false;
    txKind_ = Entry::PinTx;
    rxKind_ = Entry::PinRx;
    txWhere_ = tx;
    rxWhere_ = rx;
    name_ = "SoftwareSerial(" + std::to_string(rx) + ", " + std::to_string(tx) + ")";
    // The board's library keeps 64 bytes.
    rxCapacity_ = 64;
}

// The board's library has one receive buffer for all its ports: a port that stops listening
// loses what it had not read.
void SerialPort::listen(bool on) {
    if (!on) {
        rx_.clear();
    }
    listening_ = on;
}

void SerialPort::begin(unsigned long baud) {
    // Bytes already queued were timed at the old speed, so they go out before the lines are
    // replaced.
    flush();
    baud_ = baud;
    tx_ = Line(baud);
    rxLine_ = Line(baud);
}

void SerialPort::end() {
    flush();
    baud_ = 0;
}

void SerialPort::drain() {
    while (!sending_.empty() && sending_.front() <= clock_->now()) {
        sending_.pop_front();
    }
}

int SerialPort::availableForWrite() {
    clock_->settle();
    drain();
    if (sending_.empty()) {
        return static_cast<int>(kTransmitBuffer);
    }
    const auto room = static_cast<int>(kTransmitBuffer - sending_.size());
    // Lets board time pass, so that a loop polling for room gets there; the answer is the room
    // before this step.
    clock_->idle();
    return room;
}

void SerialPort::flush() {
    if (!sending_.empty()) {
        const uint64_t sent = sending_.back();
        if (sent > clock_->now()) {
            clock_->wait(sent - clock_->now());
        }
        sending_.clear();
    }
}

size_t SerialPort::write(uint8_t c) {
    if (baud() != 0) {
        // Leaves only times later than now, so the unsigned subtraction in the wait below cannot
        // wrap.
        drain();
        if (sending_.size() >= kTransmitBuffer) {
            // A full buffer: the write waits until its first byte has been sent.
            clock_->wait(sending_.front() - clock_->now());
            drain();
        }
        sending_.push_back(tx_.send(clock_->now()));
    }
    // Carries the time of the write, after any wait for room; sent_ below gets the time the byte
    // is out.
    trace_->add(Entry{clock_->now(), txKind_, txWhere_, c});
    if (tail_ != nullptr) {
        // The count never wraps to the ring's size: modulo that size it gives the next slot, and
        // it moves only after the byte is stored.
        const uint64_t n = tail_->written;
        tail_->bytes[n % sizeof tail_->bytes] = static_cast<char>(c);
        tail_->written = n + 1;
    }
    if (sent_) {
        sent_(baud() != 0 ? sending_.back() : clock_->now(), c, baud());
    }
    if (text_.size() < kTextLimit) {
        text_.push_back(static_cast<char>(c));
    } else {
        ++textDropped_;
    }
    if (echo_) {
        putchar(c);
        output::note();
    }
    // A software port sends each byte itself, bit by bit: the write returns once it is out.
    if (software_ && !sending_.empty()) {
        flush();
    }
    if (responder_) {
        if (c == '\n') {
            std::string line;
            // Empties line_ before the responder runs. "AT\r\n" reaches it as "AT".
            line.swap(line_);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::string answer = responder_(line);
            if (!answer.empty()) {
                // The answer comes once the line has reached the other end.
                const uint64_t sent = sending_.empty() ? clock_->now() : sending_.back();
                // With the line out at 9000 and a delay of 2000, the answer is fed at 11000 and
                // then still takes its own time on the line. A software port has flushed by now,
                // so its clock already stands at the line's end.
                feedAt(sent + responseDelay_, answer);
            }
        } else {
            line_.push_back(static_cast<char>(c));
        }
    }
    return 1;
}

bool SerialPort::receive() {
    clock_->settle();
    pollTerminal();
    if (rx_.empty()) {
        // Only a fruitless look costs an idle step, so a loop waiting for input moves board time
        // on, while reading buffered bytes does not.
        clock_->idle();
        return false;
    }
    return true;
}

int SerialPort::available() {
    // The result is ignored on purpose: the size below also counts what came in during the idle
    // step, whereas read() and peek() return -1 for that call.
    receive();
    return static_cast<int>(std::min<size_t>(rx_.size(), 0x7FFFFFFF));
}

int SerialPort::read() {
    if (!receive()) {
        return -1;
    }
    const int c = rx_.front();
    rx_.pop_front();
    return c;
}

int SerialPort::peek() {
    if (!receive()) {
        return -1;
    }
    return rx_.front();
}

void SerialPort::report(std::string& out) const {
    const std::string& name = name_;
    if (notListening_ > 0) {
        out += name + ": " + bytes(notListening_) + " arrived while it was not listening, lost\n";
    }
    if (rxDropped_ > 0) {
        out += name + ": receive buffer full at " + bytes(rxCapacity_) + ": " + bytes(rxDropped_) +
               " dropped\n";
    }
    if (textDropped_ > 0) {
        out += name + ": text full at " + bytes(kTextLimit) + ": " + bytes(textDropped_) +
               " written after it not kept\n";
    }
    if (!rx_.empty()) {
        out += name + ": " + bytes(rx_.size()) + " arrived and never read\n";
    }
    // Fed, but never delivered: still on the line when the run ended, or due after its end.
    if (!onLine_.empty() || scheduled_ > 0) {
        out += name + ": " + bytes(onLine_.size() + scheduled_) + " fed and never delivered (" +
               bytes(onLine_.size()) + " still on the line at the end, " + bytes(scheduled_) +
               " due after it)\n";
    }
}

// A full buffer keeps its old bytes and loses the new: 70 bytes into an empty buffer of 64 leave 6
// dropped. Lost bytes get no trace entry.
void SerialPort::arrive(const std::string& bytes) {
    for (const char c : bytes) {
        if (!listening_) {
            ++notListening_;
            continue;
        }
        if (rx_.size() >= rxCapacity_) {
            ++rxDropped_;
            continue;
        }
        rx_.push_back(static_cast<uint8_t>(c));
        trace_->add(Entry{clock_->now(), rxKind_, rxWhere_, static_cast<uint8_t>(c)});
    }
}

void SerialPort::feed(const std::string& bytes) {
    if (baud() != 0) {
        arriveOnLine(bytes);
    } else {
        arrive(bytes);
    }
}

void SerialPort::feedAt(uint64_t t, const std::string& bytes) {
    scheduled_ += bytes.size();
    // The event holds its own copy of the bytes but only a pointer to the port, which must outlive
    // it. Taking them off scheduled_ before feed() keeps report() from counting them twice.
    clock_->at(t, [this, bytes] {
        scheduled_ -= bytes.size();
        feed(bytes);
    });
}

void SerialPort::arriveOnLine(const std::string& bytes) {
    for (const char c : bytes) {
        onLine_.emplace_back(rxLine_.send(clock_->now()), static_cast<uint8_t>(c));
    }
    // While an event is pending, further bytes only join the queue; pump() will reach them.
    if (!pumping_ && !onLine_.empty()) {
        pumping_ = true;
        clock_->at(onLine_.front().first, [this] { pump(); });
    }
}

// One event at a time per port carries the input on the line: it delivers what is due and
// schedules itself for the next byte.
void SerialPort::pump() {
    pumping_ = false;
    // An event served late, after an interrupt handler for instance, may find several bytes due
    // and delivers them all now.
    while (!onLine_.empty() && onLine_.front().first <= clock_->now()) {
        arrive(std::string(1, static_cast<char>(onLine_.front().second)));
        onLine_.pop_front();
    }
    if (!onLine_.empty()) {
        pumping_ = true;
        clock_->at(onLine_.front().first, [this] { pump(); });
    }
}

void SerialPort::respond(std::function<std::string(const std::string&)> fn, uint64_t delay) {
    responder_ = std::move(fn);
    responseDelay_ = delay;
    // A line half written before this call is not passed to the new responder.
    line_.clear();
}

// Read back from the trace, so kTextLimit does not shorten it.
std::vector<std::pair<uint64_t, uint8_t>> SerialPort::written() const {
    std::vector<std::pair<uint64_t, uint8_t>> out;
    for (const Entry& e : trace_->entries()) {
        if (e.kind == txKind_ && e.where == txWhere_) {
            out.emplace_back(e.time, static_cast<uint8_t>(e.value));
        }
    }
    return out;
}

void SerialPort::connectTerminal() {
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags >= 0) {
        fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
    }
    terminal_ = true;
    echo_ = true;
}

void SerialPort::pollTerminal() {
    // Typed input is fetched only once the program has read everything before it, and enters rx_
    // without line timing.
    if (!terminal_ || !rx_.empty()) {
        return;
    }
    char buf[256];
    // Standard input is non-blocking, so with nothing typed this gives -1 and the next call tries
    // again.
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        arrive(std::string(buf, static_cast<size_t>(n)));
    } else if (n == 0) {
        terminal_ = false;  // end of input
    }
}

}  // namespace norv::testbench
