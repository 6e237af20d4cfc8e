#include "Link.h"

#include <stdlib.h>
#include <sys/mman.h>

#include <algorithm>
#include <stdexcept>

namespace norv::testbench::network {

namespace {

// A target on another board, as the board's bus sees it at one address: a write's bytes reach
// the target's onReceive at the stop (or the repeated start) that ends them, a read's start
// calls its onRequest.
class Remote final : public Device {
  public:
    Remote(Link& link, const Shared& shared, uint8_t address)
        : link_(link), shared_(shared), address_(address) {}

    bool start(bool read) override {
        finish();
        if (shared_.target[address_].load(std::memory_order_acquire) < 0) {
            return false;
        }
        if (!read) {
            writing_ = true;
            return true;
        }
        Message m{};
        m.kind = Message::I2cRead;
        m.a = address_;
        m.n = static_cast<uint8_t>(std::min<size_t>(expected_, kMessageBytes));
        const Message reply = link_.call(address_, m);
        got_.assign(reply.data, reply.data + reply.n);
        next_ = 0;
        return reply.b == 0;
    }
    void expect(size_t count) override { expected_ = count; }
    bool write(uint8_t byte) override {
        if (pending_.size() >= kMessageBytes) {
            return false;  // the target's buffer is full
        }
        pending_.push_back(byte);
        return true;
    }
    uint8_t read() override { return next_ < got_.size() ? got_[next_++] : 0xFF; }
    void stop() override { finish(); }

  private:
    void finish() {
        if (!writing_) {
            return;
        }
        writing_ = false;
        Message m{};
        m.kind = Message::I2cWrite;
        m.a = address_;
        m.n = static_cast<uint8_t>(pending_.size());
        std::copy(pending_.begin(), pending_.end(), m.data);
        pending_.clear();
        link_.call(address_, m);
    }

    Link& link_;
    const Shared& shared_;
    uint8_t address_;
    bool writing_ = false;
    std::vector<uint8_t> pending_;
    std::vector<uint8_t> got_;
    size_t next_ = 0;
    size_t expected_ = kMessageBytes;
};

}  // namespace

uint8_t garble(uint8_t c, unsigned long otherBaud, unsigned long ownBaud) {
    // The sender's line, bit by bit from the start bit's edge: start (0), eight data bits from
    // the lowest, then the stop bit and the idle line (1).
    const auto line = [&](double t) {
        const auto bit = static_cast<long>(t * static_cast<double>(otherBaud));
        if (bit == 0) {
            return 0;
        }
        return bit <= 8 ? (c >> (bit - 1)) & 1 : 1;
    };
    uint8_t out = 0;
    for (int k = 0; k < 8; ++k) {
        const double sample = (1.5 + k) / static_cast<double>(ownBaud);
        out = static_cast<uint8_t>(out | (line(sample) << k));
    }
    return out;
}

Link::Link(Bench& bench, Shared& shared, uint8_t index)
    : bench_(bench), shared_(shared), index_(index) {
    const BoardSlot& me = shared_.board[index_];
    for (uint8_t p = 0; p < 4; ++p) {
        if (me.serial[p].board >= 0) {
            bench_.serial(p).onSent(
                [this, p](uint64_t end, uint8_t c, unsigned long baud) { sent(p, end, c, baud); });
        }
    }
    if (me.bus != 0) {
        for (uint8_t a = 0; a < 128; ++a) {
            remotes_.push_back(std::make_unique<Remote>(*this, shared_, a));
            bench_.buses_.joinI2c(a, remotes_.back().get());
        }
    }
    bench_.connect(this);
    bench_.clock_.setGate(this);
}

Link::~Link() {
    leave();
    bench_.clock_.setGate(nullptr);
    bench_.connect(nullptr);
    for (uint8_t p = 0; p < 4; ++p) {
        bench_.serial(p).onSent(nullptr);
    }
    for (uint8_t a = 0; a < 128 && !remotes_.empty(); ++a) {
        bench_.buses_.joinI2c(a, nullptr);
    }
}

std::unique_ptr<Link> Link::fromEnvironment(Bench& bench) {
    const char* value = getenv(kEnvironment);
    if (value == nullptr) {
        return nullptr;
    }
    char* end = nullptr;
    const long fd = strtol(value, &end, 10);
    const long index = *end == ':' ? strtol(end + 1, nullptr, 10) : -1;
    void* memory =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(fd), 0);
    if (memory == MAP_FAILED || index < 0 || index >= static_cast<long>(kMaxBoards)) {
        throw std::runtime_error(std::string("no network at ") + kEnvironment + "=" + value);
    }
    // Nothing else of the program may see the variable: a program it starts is no board.
    unsetenv(kEnvironment);
    return std::make_unique<Link>(bench, *static_cast<Shared*>(memory),
                                  static_cast<uint8_t>(index));
}

void Link::leave() {
    if (left_) {
        return;
    }
    left_ = true;
    if (ownAddress_ >= 0) {
        shared_.target[ownAddress_].store(-1, std::memory_order_release);
    }
    shared_.board[index_].ended.store(1, std::memory_order_release);
    shared_.board[index_].wants.store(kNever);
    publish(kNever);
}

void Link::publish(uint64_t next) {
    std::atomic<uint64_t>& mine = shared_.board[index_].next;
    if (next > mine.load(std::memory_order_relaxed)) {
        mine.store(next, std::memory_order_seq_cst);
        ringWaiting(shared_, index_, next);
    }
}

void Link::snapshot() {
    for (uint32_t j = 0; j < shared_.boards; ++j) {
        next_[j] = shared_.board[j].next.load(std::memory_order_acquire);
    }
}

// At a time both may act, the board listed first goes first.
bool Link::mayMoveTo(uint64_t t) const {
    for (uint32_t j = 0; j < shared_.boards; ++j) {
        if (j != index_ && !(t < next_[j] || (t == next_[j] && index_ < j))) {
            return false;
        }
    }
    return true;
}

uint64_t Link::horizon() const {
    uint64_t h = kNever;
    for (uint32_t j = 0; j < shared_.boards; ++j) {
        if (j == index_ || next_[j] == kNever) {
            continue;
        }
        const uint64_t bound = j < index_ ? (next_[j] == 0 ? 0 : next_[j] - 1) : next_[j];
        h = std::min(h, bound);
    }
    return h;
}

void Link::sleep(uint32_t seen, uint64_t wants) {
    bench_.clock_.beat();
    shared_.board[index_].wants.store(wants, std::memory_order_seq_cst);
    // A board that published after the snapshot but read `wants` before it was stored did not
    // ring: its time is looked at once more here, after the store.
    for (uint32_t j = 0; j < shared_.boards; ++j) {
        if (j != index_ && shared_.board[j].next.load(std::memory_order_seq_cst) != next_[j]) {
            shared_.board[index_].wants.store(kNever, std::memory_order_relaxed);
            return;
        }
    }
    waitBell(shared_, index_, seen);
    shared_.board[index_].wants.store(kNever, std::memory_order_relaxed);
}

void Link::open(uint64_t t) {
    Clock& clock = bench_.clock_;
    for (;;) {
        // A transaction served on the way may have moved the clock past t.
        t = std::max(t, clock.now());
        const uint32_t seen = shared_.board[index_].bell.load(std::memory_order_seq_cst);
        // The others' times first: a message sent before a time was published is then in the
        // ring when it is drained.
        snapshot();
        drain();
        if (serve()) {
            continue;
        }
        const bool eventsMayFire = !clock.dispatching() && !clock.held();
        const uint64_t due = eventsMayFire ? std::min(t, clock.nextDue()) : t;
        if (mayMoveTo(t)) {
            clock.setHorizon(horizon());
            publish(due);
            return;
        }
        publish(due);
        if (eventsMayFire && clock.nextDue() < t && mayMoveTo(clock.nextDue())) {
            // What falls due before t may happen now; then the rest of the way is asked again.
            clock.setHorizon(kNever);
            clock.dispatchTo(clock.nextDue());
            clock.setHorizon(0);
            continue;
        }
        // Woken when a board's time reaches what this one waits for: t, what falls due before,
        // or a request waiting to be served.
        uint64_t wants = due;
        for (const Request& r : requests_) {
            wants = std::min(wants, r.message.time);
        }
        sleep(seen, wants);
    }
}

void Link::drain() {
    for (uint32_t from = 0; from < shared_.boards; ++from) {
        if (from == index_) {
            continue;
        }
        Ring& ring = shared_.rings[from][index_];
        uint32_t head = ring.head.load(std::memory_order_relaxed);
        const uint32_t tail = ring.tail.load(std::memory_order_acquire);
        if (head == tail) {
            continue;
        }
        const bool full = tail - head >= kRingSize;
        for (; head != tail; ++head) {
            take(static_cast<uint8_t>(from), ring.slots[head % kRingSize]);
        }
        ring.head.store(head, std::memory_order_seq_cst);
        if (full) {
            network::ringBell(shared_.board[from]);  // the sender may wait for room
        }
    }
}

void Link::take(uint8_t from, const Message& m) {
    switch (m.kind) {
        case Message::Byte: {
            const uint8_t port = m.a;
            const uint8_t c = m.b;
            const unsigned long baud = m.baud;
            bench_.clock_.at(m.time, [this, port, c, baud] { deliver(port, c, baud); });
            break;
        }
        case Message::Level:
            bench_.pin(m.a).setAt(m.time, m.b);
            break;
        case Message::I2cWrite:
        case Message::I2cRead:
            requests_.push_back(Request{from, m});
            break;
        case Message::Reply:
            reply_ = m;
            replied_ = true;
            break;
    }
}

void Link::deliver(uint8_t port, uint8_t c, unsigned long baud) {
    SerialPort& p = bench_.serial(port);
    const unsigned long own = p.baud();
    PortCounts& counts = counts_[port];
    if (own == baud || baud == 0) {
        p.feedWaiting(std::string(1, static_cast<char>(c)));
    } else if (own == 0) {
        ++counts.unheard;  // the port has not begun: its receiver is off
    } else {
        ++counts.garbled;
        counts.ownBaud = own;
        counts.otherBaud = baud;
        p.feedWaiting(std::string(1, static_cast<char>(garble(c, baud, own))));
    }
}

bool Link::serve() {
    if (requests_.empty()) {
        return false;
    }
    const auto first = std::min_element(
        requests_.begin(), requests_.end(), [](const Request& x, const Request& y) {
            return x.message.time != y.message.time ? x.message.time < y.message.time
                                                    : x.from < y.from;
        });
    const Request r = *first;
    const uint64_t s = r.message.time;
    for (uint32_t j = 0; j < shared_.boards; ++j) {
        if (j != index_ && j != r.from && !(s < next_[j] || (s == next_[j] && r.from < j))) {
            return false;
        }
    }
    requests_.erase(first);
    Clock& clock = bench_.clock_;
    // The controller waits at s for the answer: the target catches up to it and answers there,
    // its own moves unasked until it has.
    clock.setHorizon(kNever);
    clock.runTo(s);
    Message reply{};
    reply.kind = Message::Reply;
    reply.time = s;
    const uint8_t address = r.message.a;
    if (r.message.kind == Message::I2cWrite) {
        reply.b = static_cast<uint8_t>(bench_.buses_.toBoard(
            address, std::vector<uint8_t>(r.message.data, r.message.data + r.message.n)));
    } else {
        const std::vector<uint8_t> out = bench_.buses_.fromBoard(address, r.message.n);
        reply.b = ownAddress_ == address ? 0 : 2;
        reply.n = static_cast<uint8_t>(out.size());
        std::copy(out.begin(), out.end(), reply.data);
    }
    clock.setHorizon(0);
    // Where the transaction left this board, published before the reply: the controller then
    // goes on through the rest of its transaction without waiting for this board to say so.
    publish(std::min(clock.now(), clock.nextDue()));
    post(r.from, reply);
    return true;
}

Message Link::call(uint8_t address, const Message& request) {
    Message m = request;
    m.time = bench_.clock_.now();
    const int32_t target = shared_.target[address].load(std::memory_order_acquire);
    Message refused{};
    refused.kind = Message::Reply;
    refused.b = 2;
    if (target < 0 || target == index_) {
        return refused;
    }
    const auto to = static_cast<uint8_t>(target);
    replied_ = false;
    post(to, m);
    for (;;) {
        const uint32_t seen = shared_.board[index_].bell.load(std::memory_order_seq_cst);
        snapshot();
        drain();
        if (replied_) {
            replied_ = false;
            return reply_;
        }
        if (shared_.board[to].ended.load(std::memory_order_acquire) != 0) {
            return refused;
        }
        sleep(seen, kNever);  // the reply rings
    }
}

void Link::post(uint8_t to, const Message& m) {
    Ring& ring = shared_.rings[index_][to];
    const uint32_t tail = ring.tail.load(std::memory_order_relaxed);
    while (tail - ring.head.load(std::memory_order_acquire) >= kRingSize) {
        // The ring is full: the other board empties it as it goes, and may be waiting for this
        // one's messages meanwhile.
        const uint32_t seen = shared_.board[index_].bell.load(std::memory_order_seq_cst);
        if (shared_.board[to].ended.load(std::memory_order_acquire) != 0) {
            return;
        }
        snapshot();
        drain();
        if (tail - ring.head.load(std::memory_order_seq_cst) < kRingSize) {
            break;
        }
        sleep(seen, kNever);  // the receiver rings once it has emptied the ring
    }
    ring.slots[tail % kRingSize] = m;
    ring.tail.store(tail + 1, std::memory_order_seq_cst);
    // A byte or a level waits for the receiver to look; a request or a reply is waited for.
    if (m.kind == Message::I2cWrite || m.kind == Message::I2cRead || m.kind == Message::Reply) {
        network::ringBell(shared_.board[to]);
    }
}

void Link::sent(uint8_t port, uint64_t end, uint8_t c, unsigned long baud) {
    const SerialWire& w = shared_.board[index_].serial[port];
    Message m{};
    m.kind = Message::Byte;
    m.time = end;
    m.baud = static_cast<uint32_t>(baud);
    m.a = w.port;
    m.b = c;
    post(static_cast<uint8_t>(w.board), m);
}

void Link::pinWritten(uint8_t pin, int level) {
    const BoardSlot& me = shared_.board[index_];
    for (uint32_t k = 0; k < me.pinWires; ++k) {
        if (me.pins[k].pin == pin) {
            Message m{};
            m.kind = Message::Level;
            m.time = bench_.clock_.now();
            m.a = me.pins[k].otherPin;
            m.b = static_cast<uint8_t>(level);
            post(me.pins[k].board, m);
        }
    }
}

void Link::addressTaken(int ownAddress) {
    if (ownAddress_ >= 0) {
        shared_.target[ownAddress_].store(-1, std::memory_order_release);
    }
    ownAddress_ = shared_.board[index_].bus != 0 ? ownAddress : -1;
    if (ownAddress_ >= 0) {
        shared_.target[ownAddress_ & 0x7F].store(index_, std::memory_order_release);
    }
}

std::string Link::report() const {
    std::string out;
    for (size_t p = 0; p < counts_.size(); ++p) {
        const PortCounts& c = counts_[p];
        const std::string name = p == 0 ? "Serial" : "Serial" + std::to_string(p);
        if (c.garbled > 0) {
            out += name + " at " + std::to_string(c.ownBaud) + " baud received " +
                   bytes(c.garbled) + " sent at " + std::to_string(c.otherBaud) +
                   " baud: garbage, as on a board\n";
        }
        if (c.unheard > 0) {
            out += name + " had not begun: " + bytes(c.unheard) + " sent to it were lost\n";
        }
    }
    return out;
}

}  // namespace norv::testbench::network
