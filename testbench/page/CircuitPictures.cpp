#include "page/CircuitPictures.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <utility>

#include "Bench.h"
#include "circuit/Circuit.h"
#include "parts/Indicators.h"
#include "parts/Lights.h"

namespace norv::testbench {

namespace {

// A light's lane already draws it as a level; a picture of it at each blink would say no more.
bool isLight(const Part& p) {
    return dynamic_cast<const Led*>(&p) != nullptr || dynamic_cast<const RgbLed*>(&p) != nullptr ||
           dynamic_cast<const LedBarGraph*>(&p) != nullptr;
}

// A terminal on each net the part is on, from the pin names it lists.
std::vector<Nets::Terminal> netsOf(const Part& part, const Nets& nets) {
    std::vector<Nets::Terminal> out;
    std::vector<int> seen;
    const std::string list = part.pinList();
    for (size_t from = 0; from < list.size();) {
        const size_t end = std::min(list.find(", ", from), list.size());
        const Nets::Terminal t = part.pin(list.substr(from, end - from));
        if (t >= 0 && std::find(seen.begin(), seen.end(), nets.net(t)) == seen.end()) {
            seen.push_back(nets.net(t));
            out.push_back(t);
        }
        from = end + 2;
    }
    return out;
}

// A display part and its looks so far. Its look is taken again only when something reached it
// (a net it is on changed, or a bus moved) and then either stayed quiet for a step or has been
// busy for half a hold since the last look: a picture's time is that of the last touch before
// it.
struct Watched {
    const Part* part;
    std::vector<Nets::Terminal> nets;
    uint64_t fresh;  // touches from this board time on are not in `current` yet
    uint64_t looked;
    Image current;  // the look since `since`
    uint64_t since;
    Image shown;  // the look of the last picture kept
    bool anyShown = false;
    std::vector<PagePicture> pictures;

    void keep(const ReplayLimits& limits) {
        if (limits.pictures == 0) {
            return;
        }
        PagePicture p{since, part->id(), current};
        if (pictures.size() >= limits.pictures) {
            pictures.back() = std::move(p);
        } else {
            pictures.push_back(std::move(p));
        }
        shown = current;
        anyShown = true;
    }
    void offer(uint64_t time, Image look, const ReplayLimits& limits) {
        if (look == current) {
            return;
        }
        if (!(anyShown && current == shown) && time - since >= limits.hold) {
            keep(limits);
        }
        current = std::move(look);
        since = time;
    }
    // At board time `now`, before the entries of that time are played.
    void lookAt(uint64_t now, const Nets& n, uint64_t bus, bool last, const ReplayLimits& limits) {
        uint64_t touched = bus;
        for (const Nets::Terminal t : nets) {
            touched = std::max(touched, n.since(t));
        }
        if (touched < fresh) {
            return;
        }
        // Kept busy, a display is looked at twice in a hold, so that no look that holds is
        // missed; left alone, it is looked at once it has been for a step.
        const uint64_t busy = std::max(limits.step, limits.hold / 2);
        if (!last && now - touched < limits.step && now - looked < busy) {
            return;
        }
        offer(std::min(touched, now), part->picture(), limits);
        fresh = now;
        looked = now;
    }
};

// The program's side of the trace, played into the bench: pins through the board calls that
// made the entries, so that the board part and the chip selects hear them as they did; I2C
// straight to the device at the address, byte by byte at the entries' times.
class Player {
  public:
    explicit Player(Bench& bench) : bench_(bench) {
        // SPI bytes pass at once: the entries' times, not the bus clock, pace them.
        bench_.spiBeginTransaction(0xFFFFFFFFu, 0, 0);
    }

    // Plays entry i; true when it was on a bus.
    bool play(const Entries& entries, size_t i) {
        const Entry& e = entries[i];
        switch (e.kind) {
            case Entry::Mode:
                bench_.pinMode(e.where, static_cast<uint8_t>(e.value));
                return false;
            case Entry::Digital:
                bench_.digitalWrite(e.where, static_cast<uint8_t>(e.value));
                return false;
            case Entry::Pwm:
                bench_.analogWrite(e.where, e.value);
                return false;
            case Entry::Tone:
                if (e.value > 0) {
                    bench_.tone(e.where, static_cast<unsigned>(e.value), 0);
                } else {
                    bench_.noTone(e.where);
                }
                return false;
            case Entry::Servo:
                if (e.where != 255) {
                    bench_.servoAttach(&servos_[e.where], e.where);
                    bench_.servoWrite(&servos_[e.where], e.value);
                }
                return false;
            case Entry::Spi:
                bench_.spiTransfer(static_cast<uint8_t>(e.value >> 8));
                return true;
            case Entry::I2cStart:
            case Entry::I2cTx:
            case Entry::I2cRx:
            case Entry::I2cEnd:
                i2c(entries, i);
                return true;
            default:
                return false;
        }
    }

  private:
    // A device's own error was the run's too (Wire's status 4); the replay goes on past it.
    template <class F>
    static void quietly(F f) {
        try {
            f();
        } catch (const std::exception&) {
        }
    }

    void i2c(const Entries& entries, size_t i) {
        const Entry& e = entries[i];
        const uint8_t a = e.where & 0x7F;
        Device* d = bench_.attachedI2c(a);
        switch (e.kind) {
            case Entry::I2cStart: {
                // A start elsewhere ends the transaction that kept the bus.
                if (held_ >= 0 && held_ != a) {
                    if (Device* h = bench_.attachedI2c(static_cast<uint8_t>(held_))) {
                        quietly([h] { h->stop(); });
                    }
                }
                held_ = -1;
                const bool read = (e.value & 1) != 0;
                open_[a] = d != nullptr && (e.value & 2) == 0;
                if (d != nullptr) {
                    if (read) {
                        size_t count = 0;
                        for (size_t j = i + 1; j < entries.size(); ++j) {
                            const Entry& n = entries[j];
                            if (n.where == e.where && n.kind == Entry::I2cRx) {
                                ++count;
                            } else if (n.where == e.where && n.kind == Entry::I2cEnd) {
                                break;
                            }
                        }
                        quietly([d, count] { d->expect(count); });
                    }
                    quietly([d, read] { d->start(read); });
                }
                break;
            }
            case Entry::I2cTx:
                if (open_[a]) {
                    quietly([d, &e] { d->write(static_cast<uint8_t>(e.value & 0xFF)); });
                }
                break;
            case Entry::I2cRx:
                if (open_[a]) {
                    quietly([d] { d->read(); });  // a read moves the device on
                }
                break;
            default: {
                const int status = e.value & 0xFF;
                const bool kept = (e.value & 256) != 0;
                if (open_[a] && status != 4) {
                    if (kept) {
                        held_ = a;
                    } else {
                        quietly([d] { d->stop(); });
                    }
                }
                open_[a] = false;
                break;
            }
        }
    }

    Bench& bench_;
    std::array<char, 256> servos_{};  // a servo's identity per pin
    std::array<bool, 128> open_{};    // a transaction the device acknowledged is under way
    int held_ = -1;                   // the address of a transaction that kept the bus
};

}  // namespace

CircuitReplay replayCircuit(const Trace& trace, const std::string& text, const std::string& file,
                            uint64_t end, const ReplayLimits& limits, const std::string& board) {
    const Entries entries = trace.entries();
    const uint64_t first = entries.empty() ? end : entries.front().time;
    Bench bench;
    bench.setTraceCapacity(0);
    bench.setHangLimit(0);
    bench.setWatchdogLimit(std::chrono::milliseconds(0));
    bench.setTime(first);
    const auto circuit = std::make_unique<Circuit>(bench, text, file, Circuit::Only{board});
    std::vector<Watched> watched;
    for (const auto& p : circuit->parts()) {
        if (isLight(*p)) {
            continue;
        }
        Image look = p->picture();
        if (!look.empty()) {
            watched.push_back(Watched{
                p.get(), netsOf(*p, circuit->nets()), first, first, look, first, {}, false, {}});
        }
    }
    CircuitReplay out;
    Player player(bench);
    const Nets& nets = circuit->nets();
    uint64_t bus = 0;
    uint64_t now = first;
    try {
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (e.time > now) {
                bench.runTo(e.time);
                now = e.time;
                for (Watched& w : watched) {
                    w.lookAt(now, nets, bus, false, limits);
                }
            }
            if (player.play(entries, i)) {
                bus = now;
            }
        }
        if (end > now) {
            bench.runTo(end);
            now = end;
        }
    } catch (const std::exception& e) {
        out.stopped = e.what();
    }
    for (Watched& w : watched) {
        w.lookAt(now, nets, bus, true, limits);
        if (!(w.anyShown && w.current == w.shown)) {
            w.keep(limits);
        }
        out.pictures.insert(out.pictures.end(), std::make_move_iterator(w.pictures.begin()),
                            std::make_move_iterator(w.pictures.end()));
    }
    return out;
}

}  // namespace norv::testbench
