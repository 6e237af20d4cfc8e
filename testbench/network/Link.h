// A board's side of a network of boards (Network.h): the bench's clock waits at its horizon until
// the other boards allow it on, its wired serial ports and pins reach the other boards at the
// board time they change, and its I2C bus reaches the targets on theirs within the transaction.
//
// Every board may move its clock to a time t only when no other board may still act before t
// (at t itself the board listed first goes first), so the same inputs give the same traces
// whatever the host's scheduling.
#ifndef NORV_TESTBENCH_NETWORK_LINK_H
#define NORV_TESTBENCH_NETWORK_LINK_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Bench.h"
#include "Shared.h"

namespace norv::testbench::network {

// The environment variable that makes a sketch program a board of a network: "FD:INDEX", the
// descriptor of the shared memory and the board's place in it.
constexpr const char* kEnvironment = "NORV_NETWORK";

class Link final : public Gate, public Outside {
  public:
    Link(Bench& bench, Shared& shared, uint8_t index);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Joins the network the environment names, if any: the bench's board is then that board.
    // Null when the program runs alone; throws std::runtime_error when the memory is not there.
    static std::unique_ptr<Link> fromEnvironment(Bench& bench);

    // The board's run is over: it acts no more, and others no longer wait for it.
    void leave();
    // What the board received that it could not take: bytes at another line rate, bytes on a
    // port it had not begun. Empty when there is nothing to say.
    std::string report() const;

    // Why the board cannot join as wired (a pin end its profile does not have); empty when it
    // can. A board so refused leaves at once.
    const std::string& refusal() const { return refusal_; }

    // The board has taken its inputs and is about to run setup(): it waits for every other
    // board to be as far, or to have ended. Gives the name of a board that ended first (it
    // refused its input, or could not start), so that this one runs no setup() either; else
    // empty.
    std::string ready();

    void open(uint64_t t) override;
    // Throws ContentionError when the change makes the pin drive its net against another
    // board's output.
    void pinChanged(uint8_t pin, Entry::Kind kind) override;
    void addressTaken(int ownAddress) override;

    // The controller's side of a transaction with a target on another board: the reply.
    Message call(uint8_t address, const Message& request);
    // The board that is the target at `address` at this board's time, or -1.
    int targetAt(uint8_t address);
    uint64_t now() const { return bench_.now(); }

  private:
    struct Request {
        uint8_t from;
        Message message;
    };
    // A wired pin: what it drives, what each other board's end on its net drives (by board),
    // and the duty of each PWM drive.
    struct WiredPin {
        uint8_t pin = 0;
        PinDrive own = PinDrive::Released;
        uint8_t ownSent = 0;     // the duty last sent
        int ownDuty = -1;        // the latest analogWrite, until a digitalWrite
        bool pwmOutput = false;  // analogWrite made it an output, until pinMode says otherwise
        std::array<PinDrive, kMaxBoards> other{};
        std::array<uint8_t, kMaxBoards> otherDuty{};
    };
    void resolvePins();
    PinDrive drive(const WiredPin& w) const;
    // The pin reads its net again: what the other ends drive, else its own pull-up.
    void reread(WiredPin& w);
    void driven(uint8_t end, uint8_t from, PinDrive d, uint8_t duty);
    // "board:pin" of an end, for reports.
    std::string endName(uint8_t board, uint8_t end) const;
    [[noreturn]] void fought(uint8_t end, PinDrive d, uint8_t duty, uint8_t from) const;
    void sent(uint8_t port, uint64_t end, uint8_t c, unsigned long baud);
    void post(uint8_t to, const Message& m);
    // Raises this board's time to `next`; false when another board has lowered it since it was
    // read (a level sent to this board, to be taken first).
    bool publish(uint64_t next);
    // Lowers another board's time to t, where a level this board drove at t reaches it.
    void lower(uint8_t to, uint64_t t);
    // The clock's next move past t asks the gate, which takes the messages waiting.
    void takeBefore(uint64_t t);
    // Takes every message waiting: bytes and levels become clock events, requests wait in
    // requests_, a reply in reply_.
    void drain();
    void take(uint8_t from, const Message& m);
    void deliver(uint8_t port, uint8_t c, unsigned long baud);
    void snapshot();
    bool mayMoveTo(uint64_t t) const;
    uint64_t horizon() const;
    // Serves the earliest request that no other board can come before; false when none can.
    bool serve();
    // Waits until every board listed before this one has done what it does at this board time.
    void settle();
    void sleep(uint32_t seen, uint64_t wants);

    Bench& bench_;
    Shared& shared_;
    uint8_t index_;
    std::array<uint64_t, kMaxBoards> next_{};  // the others' next times, as last read
    uint64_t own_ = 0;                         // this board's, as read before a drain
    std::vector<Request> requests_;
    bool replied_ = false;
    Message reply_{};
    int ownAddress_ = -1;
    bool left_ = false;
    struct PortCounts {
        size_t garbled = 0;
        unsigned long ownBaud = 0;
        unsigned long otherBaud = 0;
        size_t unheard = 0;
    };
    std::array<PortCounts, 4> counts_{};
    std::vector<std::unique_ptr<Device>> remotes_;
    std::vector<WiredPin> wired_;       // by end, as the board's slot lists them
    std::array<int16_t, 256> endOf_{};  // the end of each pin, -1 when not wired
    std::string refusal_;
};

// The bench pin a wire's pin name gives on the board the program is built for: a pin number
// below the board's count, or A and an analog input's number. -1 with `why` when there is none.
int pinNamed(const std::string& name, std::string& why);

// The byte a receiver at `ownBaud` reads from a frame sent at `otherBaud`: each of its bits
// sampled in the middle of the receiver's bit times, as a UART samples.
uint8_t garble(uint8_t c, unsigned long otherBaud, unsigned long ownBaud);

}  // namespace norv::testbench::network

#endif  // NORV_TESTBENCH_NETWORK_LINK_H
