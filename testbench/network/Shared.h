// The memory the boards of a network share (Network.h starts them, Link.h is each board's side):
// for each board the earliest board time at which it may still act, its wiring, and a message
// ring from every board to every other. It holds only plain data and lock-free atomics, so that
// processes that map it see one another's writes.
#ifndef NORV_TESTBENCH_NETWORK_SHARED_H
#define NORV_TESTBENCH_NETWORK_SHARED_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>

namespace norv::testbench::network {

constexpr size_t kMaxBoards = 8;
constexpr size_t kMaxPinWires = 32;  // pin ends on one board
constexpr size_t kPinNameBytes = 8;  // a pin end's name as written ("13", "A0"), with its zero
constexpr size_t kBoardNameBytes = 32;
constexpr size_t kRingSize = 256;  // messages in flight from one board to another
constexpr size_t kMessageBytes = 32;

// A board that has ended acts no more: its next time is past every other.
constexpr uint64_t kNever = UINT64_MAX;

struct Message {
    enum Kind : uint8_t {
        Byte,      // a serial byte, its stop bit ending at `time`: `a` the port, `b` the byte
        Level,     // what a pin drives from `time`: `a` the receiving end, `b` the PinDrive, `n`
                   // the duty of a PWM drive
        I2cWrite,  // a controller's write: `a` the address, `n` bytes in `data`
        I2cRead,   // a controller's read of up to `n` bytes from address `a`
        Reply,     // the target's answer: `b` the status, `n` bytes in `data`
    };
    uint64_t time;
    uint32_t baud;  // Byte: the sender's line rate; I2cWrite: the write's length before its stop
    Kind kind;
    uint8_t a;
    uint8_t b;
    uint8_t n;
    uint8_t data[kMessageBytes];
};

struct Ring {
    std::atomic<uint32_t> head{0};  // written by the receiver
    std::atomic<uint32_t> tail{0};  // written by the sender
    Message slots[kRingSize];
};

struct SerialWire {
    int8_t board = -1;  // the other end, or -1
    uint8_t port = 0;
};

// What a board's pin does to the wire it is on.
enum class PinDrive : uint8_t {
    Released,  // an input without its pull-up
    PullUp,    // an input with its pull-up: a weak HIGH
    Low,       // an output
    High,
    Pwm,  // an output analogWrite drives with a duty between 0 and 255
};

// A pin of a board wired to pins of other boards: all of them one net.
struct PinEnd {
    // The pin as the wire names it, resolved by the board itself (its own profile's A0).
    char pin[kPinNameBytes];
    uint8_t peers;
    struct Peer {
        uint8_t board;
        uint8_t end;  // its index in that board's `pins`
    } peer[kMaxBoards - 1];
};

struct BoardSlot {
    // The earliest board time at which the board may still do something another board sees;
    // it never decreases. kNever once it has ended.
    std::atomic<uint64_t> next{0};
    // Its doorbell, which it sleeps on while it waits: rung by a request or a reply for it, and
    // by a board whose next time reaches `wants`, the earliest time the waiter waits for.
    std::atomic<uint32_t> bell{0};
    std::atomic<uint32_t> asleep{0};
    std::atomic<uint64_t> wants{kNever};
    std::atomic<uint32_t> ended{0};  // 1 ended at its bound, 2 ended otherwise (crash, hang)
    // 1 once it has taken its inputs (its circuit, its options) and is about to run setup():
    // no board runs setup() until every board is ready or has ended, so that one refusal
    // stops the whole network before any board runs.
    std::atomic<uint32_t> ready{0};
    char name[kBoardNameBytes];  // for reports (a longer name is cut)
    SerialWire serial[4];
    uint32_t pinEnds = 0;
    PinEnd pins[kMaxPinWires];
    uint32_t bus = 0;  // its I2C bus is joined to the others'
    // Its own address as a target on the joined bus (-1: none), the one it had before, and the
    // board time it changed from that one to this, written under `version` (odd meanwhile):
    // a controller at that same time that comes first sees the one before.
    std::atomic<uint32_t> version{0};
    std::atomic<int32_t> address{-1};
    std::atomic<int32_t> previous{-1};
    std::atomic<uint64_t> changed{0};
};

struct Shared {
    uint32_t boards = 0;
    BoardSlot board[kMaxBoards];
    Ring rings[kMaxBoards][kMaxBoards];  // [from][to]
};

// Rings a board's doorbell, waking it if it sleeps.
void ringBell(BoardSlot& board);
// Rings the doorbell of every board that waits for a time `next` has reached.
void ringWaiting(Shared& s, uint32_t from, uint64_t next);
// Waits until `me`'s doorbell differs from `seen`: spinning a while if another board is awake,
// then asleep, at most 50 ms at a time.
void waitBell(Shared& s, uint32_t me, uint32_t seen);

}  // namespace norv::testbench::network

#endif  // NORV_TESTBENCH_NETWORK_SHARED_H
