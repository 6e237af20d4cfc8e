// The wiring of a circuit as the bench computes it: terminals that wires join into nets,
// switches that join nets while closed, resistors between nets, and drivers (board pins,
// supplies, part outputs) that hold a net at a voltage, either strongly or through a resistance
// (a pull-up, a pull-down). The nets that resistors and switches may join form an island; a
// change of a driver or a switch solves its island alone (node voltages by conductances) and
// then tells the listeners of each net whose level changed. Two strong drivers at different
// voltages on nets joined together is contention, reported at once to the contention handler.
#ifndef NORV_TESTBENCH_CIRCUIT_NETS_H
#define NORV_TESTBENCH_CIRCUIT_NETS_H

#include <stddef.h>
#include <stdint.h>

#include <functional>

#include <string>
#include <vector>
#include "Time.h"

namespace norv::testbench {

// The supply of the boards here, and the resistance of a board's internal pull-up (the
// datasheets give 20 to 50 kilohms).
constexpr double kSupplyVolts = 5.0;
constexpr double kPullUpOhms = 35000.0;

// What a driver does to its net. Beyond the level, what the signal carries for the parts that
// read it: a PWM duty (0..255, -1 none), a tone's frequency (0 none), a servo position (-1 none).
struct Drive {
    enum Strength : uint8_t { Off, Weak, Strong };
    Strength strength = Off;
    double volts = 0.0;
    double ohms = 0.0;  // a weak drive's resistance
    int duty = -1;
    unsigned tone = 0;
    int servo = -1;

    static Drive off() { return Drive{}; }
    static Drive level(bool high) { return Drive{Strong, high ? kSupplyVolts : 0.0, 0.0}; }
    static Drive volt(double v) { return Drive{Strong, v, 0.0}; }
    static Drive pull(double v, double ohms) { return Drive{Weak, v, ohms}; }
    bool operator==(const Drive& o) const {
        return strength == o.strength && volts == o.volts && ohms == o.ohms && duty == o.duty &&
               tone == o.tone && servo == o.servo;
    }
    bool operator!=(const Drive& o) const { return !(*this == o); }
};

// A net's state: undriven (floating), or a voltage and what the signal carries.
struct Level {
    bool driven = false;
    double volts = 0.0;
    int duty = -1;
    unsigned tone = 0;
    int servo = -1;
    // Digital reading: high from half the supply up; an undriven net reads low.
    bool high() const { return driven && volts >= kSupplyVolts / 2; }
    bool low() const { return driven && volts < kSupplyVolts / 2; }
    bool operator==(const Level& o) const {
        return driven == o.driven && volts == o.volts && duty == o.duty && tone == o.tone &&
               servo == o.servo;
    }
    bool operator!=(const Level& o) const { return !(*this == o); }
};

class Nets {
  public:
    using Terminal = int;

    // ---- Building, before build()

    // A new terminal; `name` (like "led1:A") is for reports.
    Terminal terminal(const std::string& name);
    // A wire between two terminals.
    void join(Terminal a, Terminal b);
    int addSwitch(Terminal a, Terminal b, bool closed);
    void addResistor(Terminal a, Terminal b, double ohms);
    int addDriver(Terminal t, const std::string& name);
    // Called when a terminal's net changes level.
    void listen(Terminal t, std::function<void()> fn);
    // Joins the wires into nets and the nets into islands, and solves every island.
    void build();

    // ---- Running

    void drive(int driver, const Drive& d);
    void setSwitch(int i, bool closed);
    const Level& level(Terminal t) const { return levels_[netOf_[t]]; }
    // The board time at which the terminal's net last changed level (with a clock set).
    uint64_t since(Terminal t) const { return changedAt_[netOf_[t]]; }
    void setClock(const Clock* clock) { clock_ = clock; }
    // The net a terminal is on (after build), and the terminals of a net, for reports.
    int net(Terminal t) const { return netOf_[t]; }
    const std::string& name(Terminal t) const { return names_[t]; }
    std::string describe(int net) const;
    size_t netCount() const { return levels_.size(); }
    size_t terminalCount() const { return names_.size(); }
    // Called with the two drivers' names and the net when strong drivers fight; if it
    // returns, the net takes the first one's level.
    void onContention(std::function<void(const std::string&, const std::string&, int net)> fn) {
        contention_ = std::move(fn);
    }

  private:
    struct Switch {
        Terminal a, b;
        bool closed;
        int island;
    };
    struct Resistor {
        Terminal a, b;
        double ohms;
    };
    struct DriverState {
        Terminal t;
        std::string name;
        Drive drive;
        int island;  // after build
    };
    struct Island {
        std::vector<int> nets;
        std::vector<int> switches;
        std::vector<int> resistors;
        std::vector<int> drivers;
        bool dirty = false;
    };
    struct Edge {
        int a, b;
        double g;
    };
    int find(std::vector<int>& parent, int x) const;
    void changedIsland(int island);
    void markDirty(int island);
    void propagate();
    void drain(size_t rounds);
    void solve(int index);
    void solveNet(const Island& island);

    std::vector<std::string> names_;
    std::vector<int> parent_;  // terminals' union-find, before build
    std::vector<std::pair<Terminal, std::function<void()>>> pendingListeners_;
    std::vector<int> netOf_;
    std::vector<Level> levels_;
    std::vector<uint64_t> changedAt_;
    const Clock* clock_ = nullptr;
    std::vector<std::vector<std::function<void()>>> listeners_;  // per net
    std::vector<int> islandOf_;                                  // per net
    std::vector<int> localOf_;  // per net, its place among its island's nets
    std::vector<Island> islands_;
    std::vector<Switch> switches_;
    std::vector<Resistor> resistors_;
    std::vector<DriverState> drivers_;
    // The islands waiting to be solved, first come first solved: those from dirtyHead_ on.
    std::vector<int> dirty_;
    size_t dirtyHead_ = 0;
    bool built_ = false;
    bool propagating_ = false;
    std::function<void(const std::string&, const std::string&, int)> contention_;
    // Scratch of solve(), sized by build() for the largest island, so that a change allocates
    // nothing.
    std::vector<int> groupParent_, groupOf_, rootGroup_, fixedBy_, queue_, unknown_, changed_;
    std::vector<Level> result_;
    std::vector<double> conductance_, current_;
    std::vector<char> driven_;
    std::vector<Edge> edges_;
    std::vector<double> matrix_, rhs_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_CIRCUIT_NETS_H
