/*
 * Works out the voltage on each net of a circuit and wakes listeners when it changes. Terminals,
 * wires, switches, resistors and drivers are added first; build() then numbers the nets, groups
 * them into islands and solves each one. After that drive() and setSwitch() pass a real change to
 * changedIsland(), which solves the island at once or queues it if a solving is under way.
 * Listeners run inside that solving and may call drive() or setSwitch() again, so one queue and
 * one flag keep solvings from nesting. The scratch vectors are shared by all solvings, which
 * depends on that.
 */
#include "circuit/Nets.h"

#include <math.h>

#include <algorithm>

#include <stdexcept>

namespace norv::testbench {

namespace {

// Strong drivers closer than this agree (a 5 V supply and a pin driven high).
const double kAgree = 0.05;
// A chain of listeners that keeps changing the circuit this many times in one change
// oscillates.
const size_t kMaxRounds = 100000;

}  // namespace

// Follows the parents to the root of x's set and shortens the path on the way, by pointing each
// visited entry at its grandparent. In the chain 0, 1, 2, 3 a search from 0 sets parent[0] to 2
// and returns 3. The same routine serves terminals, nets and the groups within an island, each
// with its own parent vector.
int Nets::find(std::vector<int>& parent, int x) const {
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

// The number returned indexes both names_ and parent_, and the new terminal starts as its own
// root, joined to nothing.
Nets::Terminal Nets::terminal(const std::string& name) {
    if (built_) {
        throw std::logic_error("Nets: a terminal added after build()");
    }
    names_.push_back(name);
    parent_.push_back(static_cast<int>(parent_.size()));
    return static_cast<Terminal>(names_.size() - 1);
}

// Links one root under the other, so whole sets merge; two terminals already joined stay as they
// were. Nets are numbered from these sets in build(), so wires have to be added before it.
void Nets::join(Terminal a, Terminal b) {
    parent_[find(parent_, a)] = find(parent_, b);
}

// The island stays -1 until build() fills it in, so a switch has to be added before that. The
// index returned is the one setSwitch() takes.
int Nets::addSwitch(Terminal a, Terminal b, bool closed) {
    switches_.push_back(Switch{a, b, closed, -1});
    return static_cast<int>(switches_.size() - 1);
}

void Nets::addResistor(Terminal a, Terminal b, double ohms) {
    // The floor keeps 1 / ohms finite: a resistor of 0 ohms is taken as 0.001, a conductance of
    // 1000.
    resistors_.push_back(Resistor{a, b, ohms > 1e-3 ? ohms : 1e-3});
}

// Starts with a default Drive, which is Off, and has no effect on its net until drive() gives it a
// level.
int Nets::addDriver(Terminal t, const std::string& name) {
    drivers_.push_back(DriverState{t, name, Drive{}, -1});
    return static_cast<int>(drivers_.size() - 1);
}

void Nets::listen(Terminal t, std::function<void()> fn) {
    if (built_) {
        // Nets have numbers only after build(); until then the listener waits together with its
        // terminal.
        listeners_[netOf_[t]].push_back(std::move(fn));
    } else {
        pendingListeners_.emplace_back(t, std::move(fn));
    }
}

// Names come in the order in which the terminals were added; netOf_ must be filled, so this is for
// use after build().
std::string Nets::describe(int net) const {
    std::string out;
    for (size_t t = 0; t < names_.size(); ++t) {
        if (netOf_[t] == net) {
            out += (out.empty() ? "" : ", ") + names_[t];
        }
    }
    return out;
}

void Nets::build() {
    netOf_.assign(names_.size(), -1);
    std::vector<int> rootNet(names_.size(), -1);
    int nets = 0;
    // Nets are numbered in the order their first terminal appears. With three terminals and a wire
    // from 0 to 2, netOf_ becomes 0, 1, 0.
    for (size_t t = 0; t < names_.size(); ++t) {
        const int r = find(parent_, static_cast<int>(t));
        if (rootNet[r] < 0) {
            rootNet[r] = nets++;
        }
        netOf_[t] = rootNet[r];
    }
    levels_.assign(nets, Level{});
    changedAt_.assign(nets, 0);
    listeners_.assign(nets, {});
    for (auto& l : pendingListeners_) {
        listeners_[netOf_[l.first]].push_back(std::move(l.second));
    }
    pendingListeners_.clear();
    // Islands: nets that a switch or a resistor may join.
    std::vector<int> netParent(nets);
    for (int n = 0; n < nets; ++n) {
        netParent[n] = n;
    }
    const auto link = [&](Terminal a, Terminal b) {
        netParent[find(netParent, netOf_[a])] = find(netParent, netOf_[b]);
    };
    // Open switches link too: islands are not worked out again later, so a switch that closes must
    // already have both its nets in one island.
    for (const Switch& s : switches_) {
        link(s.a, s.b);
    }
    for (const Resistor& r : resistors_) {
        link(r.a, r.b);
    }
    std::vector<int> rootIsland(nets, -1);
    islandOf_.assign(nets, -1);
    localOf_.assign(nets, -1);
    for (int n = 0; n < nets; ++n) {
        const int r = find(netParent, n);
        if (rootIsland[r] < 0) {
            rootIsland[r] = static_cast<int>(islands_.size());
            islands_.emplace_back();
        }
        islandOf_[n] = rootIsland[r];
        // The place in the island's list doubles as the local number, which lets solve() use small
        // dense vectors.
        localOf_[n] = static_cast<int>(islands_[rootIsland[r]].nets.size());
        islands_[rootIsland[r]].nets.push_back(n);
    }
    // One end is enough to find the island, since the links above put both ends in the same one.
    for (size_t i = 0; i < switches_.size(); ++i) {
        switches_[i].island = islandOf_[netOf_[switches_[i].a]];
        islands_[switches_[i].island].switches.push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < resistors_.size(); ++i) {
        islands_[islandOf_[netOf_[resistors_[i].a]]].resistors.push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < drivers_.size(); ++i) {
        drivers_[i].island = islandOf_[netOf_[drivers_[i].t]];
        islands_[drivers_[i].island].drivers.push_back(static_cast<int>(i));
    }
    size_t most = 0;
    size_t edges = 0;
    for (const Island& island : islands_) {
        most = std::max(most, island.nets.size());
        edges = std::max(edges, island.resistors.size());
    }
    // Groups are made of nets, so there are never more of them than nets in the island, and the
    // largest island bounds every vector here.
    for (auto* v :
         {&groupParent_, &groupOf_, &rootGroup_, &fixedBy_, &queue_, &unknown_, &changed_}) {
        v->reserve(most);
    }
    result_.reserve(most);
    conductance_.reserve(most);
    current_.reserve(most);
    driven_.reserve(most);
    edges_.reserve(edges);
    matrix_.reserve(most * most);
    rhs_.reserve(most);
    // An island waits at most once at a time, so this is room for all of them.
    dirty_.reserve(islands_.size());
    // Set before the first solving, because a listener woken by it may call drive() or
    // setSwitch(), which pass a change on only once this is true.
    built_ = true;
    for (size_t i = 0; i < islands_.size(); ++i) {
        markDirty(static_cast<int>(i));
    }
    // Levels start as undriven, so this first round wakes the listeners of the nets that come out
    // different from that.
    propagate();
}

void Nets::drive(int driver, const Drive& d) {
    DriverState& s = drivers_[driver];
    // An unchanged drive costs no solving, which also lets a listener that repeats its last output
    // come to rest.
    if (s.drive == d) {
        return;
    }
    // Field by field: the caller has just written `d` so, and a wider copy would wait on it.
    s.drive.strength = d.strength;
    s.drive.volts = d.volts;
    s.drive.ohms = d.ohms;
    s.drive.duty = d.duty;
    s.drive.tone = d.tone;
    s.drive.servo = d.servo;
    // Before build() the drive is only stored; build() then solves with it.
    if (built_) {
        changedIsland(s.island);
    }
}

// Follows the same path as drive(): an unchanged state is ignored, and before build() the new one
// is only stored.
void Nets::setSwitch(int i, bool closed) {
    Switch& s = switches_[i];
    if (s.closed == closed) {
        return;
    }
    s.closed = closed;
    if (built_) {
        changedIsland(s.island);
    }
}

// The flag keeps an island from being queued twice, so several changes that arrive before its turn
// are solved together.
void Nets::markDirty(int island) {
    if (!islands_[island].dirty) {
        islands_[island].dirty = true;
        // Fewer islands wait than there are: dropping those solved makes room without growing.
        if (dirty_.size() == dirty_.capacity() && dirtyHead_ > 0) {
            // With room for three, entries 0, 1, 2 and dirtyHead_ at 2, this leaves just 2 in the
            // vector, now at the front.
            dirty_.erase(dirty_.begin(), dirty_.begin() + static_cast<ptrdiff_t>(dirtyHead_));
            dirtyHead_ = 0;
        }
        dirty_.push_back(island);
    }
}

namespace {

// Lowers the flag on leaving the scope, also when a listener or the contention handler throws.
// Left raised, it would make later changes queue up without being solved.
struct Lower {
    bool& flag;
    ~Lower() { flag = false; }
};

}  // namespace

// A change from outside, with nothing waiting, is solved at once: the same order as through
// the queue, without it.
void Nets::changedIsland(int island) {
    // Either a solving is under way, and its loop will take this island in turn, or islands are
    // left waiting, and they go first.
    if (propagating_ || dirtyHead_ != dirty_.size()) {
        markDirty(island);
        propagate();
        return;
    }
    propagating_ = true;
    const Lower lower{propagating_};
    solve(island);
    // Starts at 1 because the solving just done counts as a round.
    drain(1);
}

// Listeners may change drivers in turn: their islands are solved in the same loop, after the
// change that woke them, never inside it.
void Nets::propagate() {
    // A call from within a listener returns here; the outer drain() finds the queued island once
    // the current solving is over.
    if (propagating_) {
        return;
    }
    propagating_ = true;
    const Lower lower{propagating_};
    drain(0);
}

void Nets::drain(size_t rounds) {
    while (dirtyHead_ != dirty_.size()) {
        // Counts islands solved, not time: started from 0, it lets 100000 solvings pass and
        // refuses the next.
        if (++rounds > kMaxRounds) {
            dirty_.clear();
            dirtyHead_ = 0;
            throw std::runtime_error("the circuit oscillates: its parts keep changing each other");
        }
        const int island = dirty_[dirtyHead_++];
        // Emptied as soon as the last entry is taken, so that the queue restarts at the front of
        // its storage.
        if (dirtyHead_ == dirty_.size()) {
            dirty_.clear();
            dirtyHead_ = 0;
        }
        // Lowered before solving, so that a listener that changes this same island can queue it
        // again.
        islands_[island].dirty = false;
        solve(island);
    }
}

// A net on its own, the common case: the strong driver, or the weak ones' mean.
void Nets::solveNet(const Island& island) {
    const int at = island.nets[0];
    Level l;
    int strong = -1;
    double conductance = 0.0;
    double current = 0.0;
    for (int d : island.drivers) {
        const DriverState& s = drivers_[d];
        if (s.drive.strength == Drive::Strong) {
            if (strong < 0) {
                strong = d;
                // Of several strong drivers, the one added first sets the level.
                l = Level{true, s.drive.volts, s.drive.duty, s.drive.tone, s.drive.servo};
            } else if (fabs(drivers_[strong].drive.volts - s.drive.volts) > kAgree) {
                if (contention_) {
                    contention_(drivers_[strong].name, s.name, at);
                }
            }
        } else if (s.drive.strength == Drive::Weak) {
            // Weak drivers add up as conductances, so the mean leans to the lower resistance. 5 V
            // and 0 V through 35000 ohms each give 2.5 V. The division needs ohms other than zero.
            conductance += 1.0 / s.drive.ohms;
            current += s.drive.volts / s.drive.ohms;
        }
    }
    // The weak sum counts only without a strong driver; with neither, the level stays undriven.
    if (strong < 0 && conductance > 0) {
        l.driven = true;
        l.volts = current / conductance;
    }
    if (levels_[at] != l) {
        // Level and time are stored before the listeners run, so they read the new state.
        levels_[at] = l;
        changedAt_[at] = clock_ != nullptr ? clock_->now() : 0;
        for (const auto& fn : listeners_[at]) {
            fn();
        }
    }
}

// Solves an island in steps: closed switches merge nets into groups, drivers fix or pull the
// groups, resistors become edges between them, and the voltages still open come from a system of
// linear equations. Only then are levels stored and listeners called.
void Nets::solve(int index) {
    Island& island = islands_[index];
    const size_t n = island.nets.size();
    if (n == 1) {
        solveNet(island);
        return;
    }
    // Local numbers of the island's nets, then groups of them joined by closed switches.
    groupParent_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        groupParent_[i] = static_cast<int>(i);
    }
    // Goes from terminal to net to the net's place in this island.
    const auto local = [&](Terminal t) { return localOf_[netOf_[t]]; };
    for (int s : island.switches) {
        if (switches_[s].closed) {
            groupParent_[find(groupParent_, local(switches_[s].a))] =
                find(groupParent_, local(switches_[s].b));
        }
    }
    groupOf_.resize(n);
    size_t groups = 0;
    rootGroup_.assign(n, -1);
    // Numbers the groups densely from 0. Three nets with a closed switch between the first two
    // give groupOf_ 0, 0, 1.
    for (size_t i = 0; i < n; ++i) {
        const int r = find(groupParent_, static_cast<int>(i));
        if (rootGroup_[r] < 0) {
            rootGroup_[r] = static_cast<int>(groups++);
        }
        groupOf_[i] = rootGroup_[r];
    }
    // Per group: a strong driver fixes it; weak ones pull it.
    fixedBy_.assign(groups, -1);
    result_.assign(groups, Level{});
    conductance_.assign(groups, 0.0);
    current_.assign(groups, 0.0);
    for (int d : island.drivers) {
        const DriverState& s = drivers_[d];
        const int g = groupOf_[local(s.t)];
        if (s.drive.strength == Drive::Strong) {
            if (fixedBy_[g] < 0) {
                fixedBy_[g] = d;
                result_[g] = Level{true, s.drive.volts, s.drive.duty, s.drive.tone, s.drive.servo};
            } else if (fabs(drivers_[fixedBy_[g]].drive.volts - s.drive.volts) > kAgree) {
                if (contention_) {
                    contention_(drivers_[fixedBy_[g]].name, s.name,
                                netOf_[drivers_[fixedBy_[g]].t]);
                }
            } else if (result_[g].duty < 0 && result_[g].tone == 0 && result_[g].servo < 0) {
                // The drivers agree on the voltage, so the first one's is kept; a later one lends
                // its duty, tone and servo only where no signal has been taken yet.
                result_[g].duty = s.drive.duty;
                result_[g].tone = s.drive.tone;
                result_[g].servo = s.drive.servo;
            }
        } else if (s.drive.strength == Drive::Weak) {
            // The same sums as in solveNet(), kept per group: they become the diagonal and the
            // right side of the equations below.
            conductance_[g] += 1.0 / s.drive.ohms;
            current_[g] += s.drive.volts / s.drive.ohms;
        }
    }
    // Resistors between groups, as edges.
    edges_.clear();
    for (int r : island.resistors) {
        const int a = groupOf_[local(resistors_[r].a)];
        const int b = groupOf_[local(resistors_[r].b)];
        // A resistor with both ends in one group has no voltage across it and is left out.
        if (a != b) {
            edges_.push_back(Edge{a, b, 1.0 / resistors_[r].ohms});
        }
    }
    // Driven groups: a source reaches them through resistors. The signal's extras come from the
    // fixed group found first.
    queue_.clear();
    driven_.assign(groups, 0);
    // Fixed groups enter the queue before the pulled ones, so a group without a driver of its own
    // is reached from them first when equally far.
    for (size_t g = 0; g < groups; ++g) {
        if (fixedBy_[g] >= 0) {
            driven_[g] = 1;
            queue_.push_back(static_cast<int>(g));
        }
    }
    for (size_t g = 0; g < groups; ++g) {
        if (fixedBy_[g] < 0 && conductance_[g] > 0) {
            // A pulled group counts as driven from the start, so the walk below does not hand it a
            // neighbour's signal.
            driven_[g] = 1;
            queue_.push_back(static_cast<int>(g));
        }
    }
    // The queue grows while it is walked, spreading outwards from the sources. Groups it does not
    // reach are floating.
    for (size_t q = 0; q < queue_.size(); ++q) {
        const int g = queue_[q];
        for (const Edge& e : edges_) {
            const int other = e.a == g ? e.b : (e.b == g ? e.a : -1);
            if (other >= 0 && driven_[other] == 0) {
                driven_[other] = 1;
                result_[other].duty = result_[g].duty;
                result_[other].tone = result_[g].tone;
                result_[other].servo = result_[g].servo;
                queue_.push_back(other);
            }
        }
    }
    // Node voltages of the driven groups that no strong driver fixes: G v = i.
    unknown_.assign(groups, -1);
    size_t m = 0;
    for (size_t g = 0; g < groups; ++g) {
        // Floating groups get no equation: with no source their voltage is undetermined and would
        // make the matrix singular.
        if (driven_[g] != 0 && fixedBy_[g] < 0) {
            unknown_[g] = static_cast<int>(m++);
        }
    }
    if (m > 0) {
        matrix_.assign(m * m, 0.0);
        rhs_.assign(m, 0.0);
        for (size_t g = 0; g < groups; ++g) {
            if (unknown_[g] >= 0) {
                matrix_[unknown_[g] * m + unknown_[g]] += conductance_[g];
                rhs_[unknown_[g]] += current_[g];
            }
        }
        // Each edge adds its conductance to the diagonal of its open ends. A fixed neighbour moves
        // to the right side as a known voltage, an open one becomes an off-diagonal term. A group
        // pulled to 5 V through 35000 ohms, with 1000 ohms to a fixed 0 V, has 1/35000 + 1/1000 on
        // the left and 5/35000 on the right, about 0.139 V.
        for (const Edge& e : edges_) {
            const int ua = unknown_[e.a];
            const int ub = unknown_[e.b];
            if (ua >= 0) {
                matrix_[ua * m + ua] += e.g;
                if (ub >= 0) {
                    matrix_[ua * m + ub] -= e.g;
                } else if (fixedBy_[e.b] >= 0) {
                    rhs_[ua] += e.g * result_[e.b].volts;
                }
            }
            if (ub >= 0) {
                matrix_[ub * m + ub] += e.g;
                if (ua >= 0) {
                    matrix_[ub * m + ua] -= e.g;
                } else if (fixedBy_[e.a] >= 0) {
                    rhs_[ub] += e.g * result_[e.a].volts;
                }
            }
        }
        // Gaussian elimination with partial pivoting; the matrix is diagonally dominant.
        for (size_t c = 0; c < m; ++c) {
            size_t pivot = c;
            for (size_t r = c + 1; r < m; ++r) {
                if (fabs(matrix_[r * m + c]) > fabs(matrix_[pivot * m + c])) {
                    pivot = r;
                }
            }
            if (pivot != c) {
                for (size_t k = 0; k < m; ++k) {
                    std::swap(matrix_[c * m + k], matrix_[pivot * m + k]);
                }
                std::swap(rhs_[c], rhs_[pivot]);
            }
            const double p = matrix_[c * m + c];
            if (p == 0.0) {
                continue;
            }
            for (size_t r = c + 1; r < m; ++r) {
                const double f = matrix_[r * m + c] / p;
                if (f == 0.0) {
                    continue;
                }
                // Starts at column c, since the entries left of it are already eliminated.
                for (size_t k = c; k < m; ++k) {
                    matrix_[r * m + k] -= f * matrix_[c * m + k];
                }
                rhs_[r] -= f * rhs_[c];
            }
        }
        // Solves from the last row upwards, writing over rhs_: the entries after c already hold
        // voltages.
        for (size_t c = m; c-- > 0;) {
            double s = rhs_[c];
            for (size_t k = c + 1; k < m; ++k) {
                s -= matrix_[c * m + k] * rhs_[k];
            }
            const double p = matrix_[c * m + c];
            rhs_[c] = p != 0.0 ? s / p : 0.0;
        }
        for (size_t g = 0; g < groups; ++g) {
            if (unknown_[g] >= 0) {
                // Only the flag and the voltage are written, so duty, tone and servo stay as the
                // walk over the edges left them.
                result_[g].driven = true;
                result_[g].volts = rhs_[unknown_[g]];
            }
        }
    }
    // New levels; the listeners of the nets that changed hear of it once all are set.
    changed_.clear();
    for (size_t i = 0; i < n; ++i) {
        const int at = island.nets[i];
        // Nets in one group share the result but are compared one by one, since a switch may have
        // just joined nets that had different levels.
        Level l = result_[groupOf_[i]];
        if (!l.driven) {
            l = Level{};
        }
        if (levels_[at] != l) {
            levels_[at] = l;
            changedAt_[at] = clock_ != nullptr ? clock_->now() : 0;
            changed_.push_back(at);
        }
    }
    // Walking the shared changed_ here is sound because propagating_ is set: a change made by a
    // listener is queued and does not start another solve() that would refill it.
    for (int at : changed_) {
        for (const auto& fn : listeners_[at]) {
            fn();
        }
    }
}

}  // namespace norv::testbench
