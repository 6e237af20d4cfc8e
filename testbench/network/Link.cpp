#include "Link.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <stdexcept>

#include "Arduino.h"

namespace norv::testbench::network {

namespace {

// A target on another board, as the board's bus sees it at one address: a write's bytes reach
// the target's onReceive at the stop (or the repeated start) that ends them, a read's start
// calls its onRequest.
class Remote final : public Device {
  public:
    Remote(Link& link, uint8_t address) : link_(link), address_(address) {}

    bool start(bool read) override {
        finish();
        if (link_.targetAt(address_) < 0) {
            return false;
        }
        if (!read) {
            writing_ = true;
            startedAt_ = link_.now();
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
        m.baud = static_cast<uint32_t>(std::min<uint64_t>(link_.now() - startedAt_, UINT32_MAX));
        m.a = address_;
        m.n = static_cast<uint8_t>(pending_.size());
        std::copy(pending_.begin(), pending_.end(), m.data);
        pending_.clear();
        link_.call(address_, m);
    }

    Link& link_;
    uint8_t address_;
    bool writing_ = false;
    uint64_t startedAt_ = 0;
    std::vector<uint8_t> pending_;
    std::vector<uint8_t> got_;
    size_t next_ = 0;
    size_t expected_ = kMessageBytes;
};

bool strong(PinDrive d) {
    return d == PinDrive::Low || d == PinDrive::High || d == PinDrive::Pwm;
}

// The level a drive gives a digital input: a PWM duty the level of its mean, as on a circuit's
// nets.
int levelOf(PinDrive d, uint8_t duty) {
    return d == PinDrive::High || d == PinDrive::PullUp || (d == PinDrive::Pwm && duty >= 128) ? 1
                                                                                               : 0;
}

std::string driveName(PinDrive d, uint8_t duty) {
    return d == PinDrive::Pwm ? "PWM " + std::to_string(duty) : levelOf(d, duty) ? "HIGH" : "LOW";
}

bool analogInput(uint8_t pin) {
    for (uint8_t c = 0; c < norv::analogInputCount(); ++c) {
        if (norv::analogInputPin(c) == pin) {
            return true;
        }
    }
    return false;
}

}  // namespace

int pinNamed(const std::string& name, std::string& why) {
    const bool analog = !name.empty() && name[0] == 'A';
    const std::string digits = name.substr(analog ? 1 : 0);
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        why = "a pin is a number or A and an analog input's number, not \"" + name + "\"";
        return -1;
    }
    const int n = std::stoi(digits);
    if (analog) {
        const int inputs = norv::analogInputCount();
        if (n >= inputs) {
            why = "no analog input A" + std::to_string(n) + " (A0 to A" +
                  std::to_string(inputs - 1) + ")";
            return -1;
        }
        return norv::analogInputPin(static_cast<uint8_t>(n));
    }
    const int pins = norv::boardPinCount();
    if (n >= pins) {
        why = "no pin " + std::to_string(n) + " on this board: it has " + std::to_string(pins) +
              " pins, 0.." + std::to_string(pins - 1);
        return -1;
    }
    return n;
}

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
            remotes_.push_back(std::make_unique<Remote>(*this, a));
            bench_.buses_.joinI2c(a, remotes_.back().get());
        }
    }
    resolvePins();
    bench_.connect(this);
    bench_.clock_.setGate(this);
}

void Link::resolvePins() {
    endOf_.fill(-1);
    const BoardSlot& me = shared_.board[index_];
    for (uint32_t k = 0; k < me.pinEnds; ++k) {
        const std::string name(me.pins[k].pin, strnlen(me.pins[k].pin, kPinNameBytes));
        std::string why;
        const int pin = pinNamed(name, why);
        wired_.emplace_back();
        if (pin < 0) {
            refusal_ = "--wire " + endName(index_, static_cast<uint8_t>(k)) + ": " + why +
                       " (BOARD " + norv::boardProfile() + ")";
            return;
        }
        if (endOf_[pin] >= 0) {
            refusal_ = "--wire " + endName(index_, static_cast<uint8_t>(endOf_[pin])) + " and " +
                       endName(index_, static_cast<uint8_t>(k)) +
                       ": one pin of this board on two nets of pin wires";
            return;
        }
        endOf_[pin] = static_cast<int16_t>(k);
        wired_.back().pin = static_cast<uint8_t>(pin);
    }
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

std::string Link::ready() {
    shared_.board[index_].ready.store(1, std::memory_order_seq_cst);
    for (uint32_t j = 0; j < shared_.boards; ++j) {
        if (j != index_) {
            ringBell(shared_.board[j]);
        }
    }
    for (;;) {
        const uint32_t seen = shared_.board[index_].bell.load(std::memory_order_seq_cst);
        bool all = true;
        for (uint32_t j = 0; j < shared_.boards; ++j) {
            const BoardSlot& other = shared_.board[j];
            if (j == index_ || other.ready.load(std::memory_order_seq_cst) != 0) {
                continue;
            }
            if (other.ended.load(std::memory_order_seq_cst) != 0) {
                return std::string(other.name, strnlen(other.name, kBoardNameBytes));
            }
            all = false;
        }
        if (all) {
            return "";
        }
        bench_.clock_.beat();
        waitBell(shared_, index_, seen);
    }
}

void Link::leave() {
    if (left_) {
        return;
    }
    left_ = true;
    shared_.board[index_].ended.store(1, std::memory_order_release);
    shared_.board[index_].wants.store(kNever);
    shared_.board[index_].next.store(kNever, std::memory_order_seq_cst);
    ringWaiting(shared_, index_, kNever);
}

bool Link::publish(uint64_t next) {
    std::atomic<uint64_t>& mine = shared_.board[index_].next;
    if (next <= own_) {
        return mine.load(std::memory_order_seq_cst) == own_;
    }
    // Only from the time read before the messages were taken: a board that sent a level since
    // has lowered it, and this board takes that level before it says anything more.
    uint64_t seen = own_;
    if (!mine.compare_exchange_strong(seen, next, std::memory_order_seq_cst)) {
        return false;
    }
    own_ = next;
    ringWaiting(shared_, index_, next);
    return true;
}

void Link::takeBefore(uint64_t t) {
    Clock& clock = bench_.clock_;
    // Not while the gate itself moves the clock (a transaction served, what falls due): it
    // asks again once that is done.
    if (clock.horizon() != kNever) {
        clock.setHorizon(std::min(clock.horizon(), t));
    }
}

void Link::lower(uint8_t to, uint64_t t) {
    std::atomic<uint64_t>& next = shared_.board[to].next;
    uint64_t seen = next.load(std::memory_order_seq_cst);
    while (seen != kNever && seen > t &&
           !next.compare_exchange_weak(seen, t, std::memory_order_seq_cst)) {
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
        // ring when it is drained. This board's own time too, which a level sent to it lowers.
        own_ = shared_.board[index_].next.load(std::memory_order_seq_cst);
        snapshot();
        drain();
        if (serve()) {
            continue;
        }
        const bool eventsMayFire = !clock.dispatching() && !clock.held();
        const uint64_t due = eventsMayFire ? std::min(t, clock.nextDue()) : t;
        if (mayMoveTo(t)) {
            if (!publish(due)) {
                continue;
            }
            clock.setHorizon(horizon());
            return;
        }
        if (!publish(due)) {
            continue;
        }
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
            if (m.a < wired_.size() && refusal_.empty()) {
                const uint8_t end = m.a;
                const auto d = static_cast<PinDrive>(m.b);
                const uint8_t duty = m.n;
                bench_.clock_.at(m.time,
                                 [this, end, from, d, duty] { driven(end, from, d, duty); });
            }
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
    // its own moves unasked until it has. A write is the target's from its start, so that its
    // bytes end at the controller's stop.
    clock.setHorizon(kNever);
    clock.runTo(r.message.kind == Message::I2cWrite ? s - std::min<uint64_t>(r.message.baud, s)
                                                    : s);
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
    const int target = targetAt(address);
    Message m = request;
    m.time = bench_.clock_.now();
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
            // What the target did in the transaction (a level it drove, a byte it sent) is
            // taken before this board moves on.
            takeBefore(bench_.clock_.now());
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
    // A byte or a level waits for the receiver to look (pinWritten rings for a level); a request
    // or a reply is waited for.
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

PinDrive Link::drive(const WiredPin& w) const {
    const Pin& p = bench_.pins_[w.pin];
    if (w.ownDuty >= 0) {
        return w.ownDuty == 0 ? PinDrive::Low : w.ownDuty == 255 ? PinDrive::High : PinDrive::Pwm;
    }
    if (p.mode() == OUTPUT || w.pwmOutput) {
        return p.level() != 0 ? PinDrive::High : PinDrive::Low;
    }
    return p.pullUp() ? PinDrive::PullUp : PinDrive::Released;
}

void Link::pinChanged(uint8_t pin, Entry::Kind kind) {
    if (endOf_[pin] < 0) {
        return;
    }
    const auto end = static_cast<uint8_t>(endOf_[pin]);
    WiredPin& w = wired_[end];
    const Pin& p = bench_.pins_[pin];
    if (kind == Entry::Pwm) {
        // analogWrite makes the pin an output, as a board's runtime does.
        w.pwmOutput = true;
        w.ownDuty = std::clamp(p.duty(), 0, 255);
    } else if (kind == Entry::Digital) {
        w.ownDuty = -1;
    } else if (kind == Entry::Mode && p.mode() != OUTPUT) {
        w.pwmOutput = false;
        w.ownDuty = -1;
    }
    const PinDrive d = drive(w);
    const auto duty = static_cast<uint8_t>(d == PinDrive::Pwm ? w.ownDuty : 0);
    if (d != w.own || duty != w.ownSent) {
        if (strong(d)) {
            for (uint32_t b = 0; b < shared_.boards; ++b) {
                const PinDrive o = w.other[b];
                if (strong(o) && (o == PinDrive::Pwm || d == PinDrive::Pwm || o != d)) {
                    fought(end, d, duty, static_cast<uint8_t>(b));
                }
            }
        }
        w.own = d;
        w.ownSent = duty;
        const PinEnd& me = shared_.board[index_].pins[end];
        for (uint8_t k = 0; k < me.peers; ++k) {
            Message m{};
            m.kind = Message::Level;
            m.time = bench_.clock_.now();
            m.a = me.peer[k].end;
            m.b = static_cast<uint8_t>(d);
            m.n = duty;
            // The other board may answer at once, from an interrupt, before the time it said:
            // once the level is in its ring its time is lowered to the level's (it then takes
            // the level before it raises its time again), and this board takes what comes back
            // before it moves past that time.
            post(me.peer[k].board, m);
            lower(me.peer[k].board, m.time);
            network::ringBell(shared_.board[me.peer[k].board]);
            takeBefore(m.time);
        }
    }
    if (kind == Entry::Mode) {
        reread(w);  // an input reads its net again
    }
}

void Link::driven(uint8_t end, uint8_t from, PinDrive d, uint8_t duty) {
    WiredPin& w = wired_[end];
    w.other[from] = d;
    w.otherDuty[from] = duty;
    reread(w);
}

void Link::reread(WiredPin& w) {
    if (strong(w.own)) {
        return;  // an output reads its own level
    }
    PinDrive from = PinDrive::Released;
    uint8_t duty = 0;
    bool pulled = w.own == PinDrive::PullUp;
    for (uint32_t b = 0; b < shared_.boards; ++b) {
        if (strong(w.other[b])) {
            from = w.other[b];
            duty = w.otherDuty[b];
        } else if (w.other[b] == PinDrive::PullUp) {
            pulled = true;
        }
    }
    if (from == PinDrive::Released && pulled) {
        from = PinDrive::PullUp;
    }
    // Nothing drives it: it reads as an input nobody wired does, low.
    const int level = levelOf(from, duty);
    Pin& p = bench_.pins_[w.pin];
    if (bench_.pins_.levelNow(w.pin) != level) {
        p.set(level);
    }
    if (from != PinDrive::Released && analogInput(w.pin)) {
        p.setAnalog(from == PinDrive::Pwm ? static_cast<int>(lround(duty * 1023.0 / 255.0))
                                          : 1023 * level);
    }
}

std::string Link::endName(uint8_t board, uint8_t end) const {
    const BoardSlot& s = shared_.board[board];
    return std::string(s.name, strnlen(s.name, kBoardNameBytes)) + ":" +
           std::string(s.pins[end].pin, strnlen(s.pins[end].pin, kPinNameBytes));
}

void Link::fought(uint8_t end, PinDrive d, uint8_t duty, uint8_t from) const {
    const WiredPin& w = wired_[end];
    const PinEnd& me = shared_.board[index_].pins[end];
    std::string other;
    std::string all = endName(index_, end);
    for (uint8_t k = 0; k < me.peers; ++k) {
        const std::string name = endName(me.peer[k].board, me.peer[k].end);
        all += ", " + name;
        if (me.peer[k].board == from) {
            other = name;
        }
    }
    throw ContentionError(endName(index_, end) + " (" + driveName(d, duty) + ") and " + other +
                          " (" + driveName(w.other[from], w.otherDuty[from]) +
                          ") drive a pin wire against each other at " +
                          formatTime(bench_.clock_.now()) + " (" + all + ")");
}

void Link::addressTaken(int ownAddress) {
    BoardSlot& me = shared_.board[index_];
    ownAddress_ = me.bus != 0 ? ownAddress : -1;
    const uint64_t at = bench_.clock_.now();
    me.version.fetch_add(1, std::memory_order_seq_cst);
    if (me.changed.load(std::memory_order_relaxed) != at) {
        me.previous.store(me.address.load(std::memory_order_relaxed), std::memory_order_relaxed);
        me.changed.store(at, std::memory_order_relaxed);
    }
    me.address.store(ownAddress_ >= 0 ? ownAddress_ & 0x7F : -1, std::memory_order_relaxed);
    me.version.fetch_add(1, std::memory_order_seq_cst);
}

void Link::settle() {
    for (;;) {
        const uint32_t seen = shared_.board[index_].bell.load(std::memory_order_seq_cst);
        own_ = shared_.board[index_].next.load(std::memory_order_seq_cst);
        snapshot();
        drain();
        // A board listed before this one that waits for this one's answer is answered first.
        if (serve()) {
            continue;
        }
        const uint64_t at = bench_.clock_.now();
        bool done = true;
        for (uint32_t k = 0; k < index_; ++k) {
            done = done && at < next_[k];
        }
        if (done) {
            return;
        }
        sleep(seen, at + 1);
    }
}

int Link::targetAt(uint8_t address) {
    // What a board listed before this one does at this board time comes first: at the start, it
    // may not have done it yet (every board begins without asking).
    settle();
    const uint64_t at = bench_.clock_.now();
    for (uint32_t k = 0; k < shared_.boards; ++k) {
        const BoardSlot& other = shared_.board[k];
        if (k == index_ || other.bus == 0 || other.ended.load(std::memory_order_acquire) != 0) {
            continue;
        }
        int32_t address_k = -1;
        int32_t previous = -1;
        uint64_t changed = 0;
        for (;;) {
            const uint32_t version = other.version.load(std::memory_order_seq_cst);
            address_k = other.address.load(std::memory_order_relaxed);
            previous = other.previous.load(std::memory_order_relaxed);
            changed = other.changed.load(std::memory_order_relaxed);
            // The fields above are read before the version is read again, on any host.
            std::atomic_thread_fence(std::memory_order_acquire);
            if ((version & 1) == 0 && other.version.load(std::memory_order_seq_cst) == version) {
                break;
            }
        }
        // A change at this board time by a board listed after this one comes after this
        // board's transaction, whether or not that board has made it yet.
        const bool before = changed < at || (changed == at && k < index_);
        if ((before ? address_k : previous) == address) {
            return static_cast<int>(k);
        }
    }
    return -1;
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
