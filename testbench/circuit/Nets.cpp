#include "circuit/Nets.h"

#include <math.h>

#include <stdexcept>

namespace norv::testbench {

namespace {

// Strong drivers closer than this agree (a 5 V supply and a pin driven high).
const double kAgree = 0.05;
// A chain of listeners that keeps changing the circuit this many times in one change
// oscillates.
const size_t kMaxRounds = 100000;

}  // namespace

int Nets::find(std::vector<int>& parent, int x) const {
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

Nets::Terminal Nets::terminal(const std::string& name) {
    if (built_) {
        throw std::logic_error("Nets: a terminal added after build()");
    }
    names_.push_back(name);
    parent_.push_back(static_cast<int>(parent_.size()));
    return static_cast<Terminal>(names_.size() - 1);
}

void Nets::join(Terminal a, Terminal b) {
    parent_[find(parent_, a)] = find(parent_, b);
}

int Nets::addSwitch(Terminal a, Terminal b, bool closed) {
    switches_.push_back(Switch{a, b, closed, -1});
    return static_cast<int>(switches_.size() - 1);
}

void Nets::addResistor(Terminal a, Terminal b, double ohms) {
    resistors_.push_back(Resistor{a, b, ohms > 1e-3 ? ohms : 1e-3});
}

int Nets::addDriver(Terminal t, const std::string& name) {
    drivers_.push_back(DriverState{t, name, Drive{}});
    return static_cast<int>(drivers_.size() - 1);
}

void Nets::listen(Terminal t, std::function<void()> fn) {
    if (built_) {
        listeners_[netOf_[t]].push_back(std::move(fn));
    } else {
        pendingListeners_.emplace_back(t, std::move(fn));
    }
}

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
    for (const Switch& s : switches_) {
        link(s.a, s.b);
    }
    for (const Resistor& r : resistors_) {
        link(r.a, r.b);
    }
    std::vector<int> rootIsland(nets, -1);
    islandOf_.assign(nets, -1);
    for (int n = 0; n < nets; ++n) {
        const int r = find(netParent, n);
        if (rootIsland[r] < 0) {
            rootIsland[r] = static_cast<int>(islands_.size());
            islands_.emplace_back();
        }
        islandOf_[n] = rootIsland[r];
        islands_[rootIsland[r]].nets.push_back(n);
    }
    for (size_t i = 0; i < switches_.size(); ++i) {
        switches_[i].island = islandOf_[netOf_[switches_[i].a]];
        islands_[switches_[i].island].switches.push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < resistors_.size(); ++i) {
        islands_[islandOf_[netOf_[resistors_[i].a]]].resistors.push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < drivers_.size(); ++i) {
        islands_[islandOf_[netOf_[drivers_[i].t]]].drivers.push_back(static_cast<int>(i));
    }
    built_ = true;
    for (size_t i = 0; i < islands_.size(); ++i) {
        markDirty(static_cast<int>(i));
    }
    propagate();
}

void Nets::drive(int driver, const Drive& d) {
    DriverState& s = drivers_[driver];
    if (s.drive == d) {
        return;
    }
    s.drive = d;
    if (built_) {
        markDirty(islandOf_[netOf_[s.t]]);
        propagate();
    }
}

void Nets::setSwitch(int i, bool closed) {
    Switch& s = switches_[i];
    if (s.closed == closed) {
        return;
    }
    s.closed = closed;
    if (built_) {
        markDirty(s.island);
        propagate();
    }
}

void Nets::markDirty(int island) {
    if (!islands_[island].dirty) {
        islands_[island].dirty = true;
        dirty_.push_back(island);
    }
}

// Listeners may change drivers in turn: their islands are solved in the same loop, after the
// change that woke them, never inside it.
void Nets::propagate() {
    if (propagating_) {
        return;
    }
    propagating_ = true;
    struct Lower {
        bool& flag;
        ~Lower() { flag = false; }
    } lower{propagating_};
    size_t rounds = 0;
    while (!dirty_.empty()) {
        if (++rounds > kMaxRounds) {
            dirty_.clear();
            throw std::runtime_error("the circuit oscillates: its parts keep changing each other");
        }
        const int island = dirty_.front();
        dirty_.erase(dirty_.begin());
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
                l = Level{true, s.drive.volts, s.drive.duty, s.drive.tone, s.drive.servo};
            } else if (fabs(drivers_[strong].drive.volts - s.drive.volts) > kAgree) {
                if (contention_) {
                    contention_(drivers_[strong].name, s.name, at);
                }
            }
        } else if (s.drive.strength == Drive::Weak) {
            conductance += 1.0 / s.drive.ohms;
            current += s.drive.volts / s.drive.ohms;
        }
    }
    if (strong < 0 && conductance > 0) {
        l.driven = true;
        l.volts = current / conductance;
    }
    if (levels_[at] != l) {
        levels_[at] = l;
        changedAt_[at] = clock_ != nullptr ? clock_->now() : 0;
        for (const auto& fn : listeners_[at]) {
            fn();
        }
    }
}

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
    const auto local = [&](Terminal t) {
        const int of = netOf_[t];
        for (size_t i = 0; i < n; ++i) {
            if (island.nets[i] == of) {
                return static_cast<int>(i);
            }
        }
        return 0;
    };
    for (int s : island.switches) {
        if (switches_[s].closed) {
            groupParent_[find(groupParent_, local(switches_[s].a))] =
                find(groupParent_, local(switches_[s].b));
        }
    }
    group_.resize(n);
    std::vector<int> groupOf(n);
    size_t groups = 0;
    std::vector<int> rootGroup(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const int r = find(groupParent_, static_cast<int>(i));
        if (rootGroup[r] < 0) {
            rootGroup[r] = static_cast<int>(groups++);
        }
        groupOf[i] = rootGroup[r];
    }
    // Per group: a strong driver fixes it; weak ones pull it.
    std::vector<int> fixedBy(groups, -1);
    std::vector<Level> result(groups);
    std::vector<double> conductance(groups, 0.0), current(groups, 0.0);
    for (int d : island.drivers) {
        const DriverState& s = drivers_[d];
        const int g = groupOf[local(s.t)];
        if (s.drive.strength == Drive::Strong) {
            if (fixedBy[g] < 0) {
                fixedBy[g] = d;
                result[g] = Level{true, s.drive.volts, s.drive.duty, s.drive.tone, s.drive.servo};
            } else if (fabs(drivers_[fixedBy[g]].drive.volts - s.drive.volts) > kAgree) {
                if (contention_) {
                    contention_(drivers_[fixedBy[g]].name, s.name, netOf_[drivers_[fixedBy[g]].t]);
                }
            } else if (result[g].duty < 0 && result[g].tone == 0 && result[g].servo < 0) {
                result[g].duty = s.drive.duty;
                result[g].tone = s.drive.tone;
                result[g].servo = s.drive.servo;
            }
        } else if (s.drive.strength == Drive::Weak) {
            conductance[g] += 1.0 / s.drive.ohms;
            current[g] += s.drive.volts / s.drive.ohms;
        }
    }
    // Resistors between groups, as edges.
    struct Edge {
        int a, b;
        double g;
    };
    std::vector<Edge> edges;
    for (int r : island.resistors) {
        const int a = groupOf[local(resistors_[r].a)];
        const int b = groupOf[local(resistors_[r].b)];
        if (a != b) {
            edges.push_back(Edge{a, b, 1.0 / resistors_[r].ohms});
        }
    }
    // Driven groups: a source reaches them through resistors. The signal's extras come from the
    // fixed group found first.
    std::vector<int> queue;
    std::vector<bool> driven(groups, false);
    for (size_t g = 0; g < groups; ++g) {
        if (fixedBy[g] >= 0) {
            driven[g] = true;
            queue.push_back(static_cast<int>(g));
        }
    }
    for (size_t g = 0; g < groups; ++g) {
        if (fixedBy[g] < 0 && conductance[g] > 0) {
            driven[g] = true;
            queue.push_back(static_cast<int>(g));
        }
    }
    for (size_t q = 0; q < queue.size(); ++q) {
        const int g = queue[q];
        for (const Edge& e : edges) {
            const int other = e.a == g ? e.b : (e.b == g ? e.a : -1);
            if (other >= 0 && !driven[other]) {
                driven[other] = true;
                result[other].duty = result[g].duty;
                result[other].tone = result[g].tone;
                result[other].servo = result[g].servo;
                queue.push_back(other);
            }
        }
    }
    // Node voltages of the driven groups that no strong driver fixes: G v = i.
    std::vector<int> unknown(groups, -1);
    size_t m = 0;
    for (size_t g = 0; g < groups; ++g) {
        if (driven[g] && fixedBy[g] < 0) {
            unknown[g] = static_cast<int>(m++);
        }
    }
    if (m > 0) {
        matrix_.assign(m * m, 0.0);
        rhs_.assign(m, 0.0);
        for (size_t g = 0; g < groups; ++g) {
            if (unknown[g] >= 0) {
                matrix_[unknown[g] * m + unknown[g]] += conductance[g];
                rhs_[unknown[g]] += current[g];
            }
        }
        for (const Edge& e : edges) {
            const int ua = unknown[e.a];
            const int ub = unknown[e.b];
            if (ua >= 0) {
                matrix_[ua * m + ua] += e.g;
                if (ub >= 0) {
                    matrix_[ua * m + ub] -= e.g;
                } else if (fixedBy[e.b] >= 0) {
                    rhs_[ua] += e.g * result[e.b].volts;
                }
            }
            if (ub >= 0) {
                matrix_[ub * m + ub] += e.g;
                if (ua >= 0) {
                    matrix_[ub * m + ua] -= e.g;
                } else if (fixedBy[e.a] >= 0) {
                    rhs_[ub] += e.g * result[e.a].volts;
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
                for (size_t k = c; k < m; ++k) {
                    matrix_[r * m + k] -= f * matrix_[c * m + k];
                }
                rhs_[r] -= f * rhs_[c];
            }
        }
        for (size_t c = m; c-- > 0;) {
            double s = rhs_[c];
            for (size_t k = c + 1; k < m; ++k) {
                s -= matrix_[c * m + k] * rhs_[k];
            }
            const double p = matrix_[c * m + c];
            rhs_[c] = p != 0.0 ? s / p : 0.0;
        }
        for (size_t g = 0; g < groups; ++g) {
            if (unknown[g] >= 0) {
                result[g].driven = true;
                result[g].volts = rhs_[unknown[g]];
            }
        }
    }
    // New levels; the listeners of the nets that changed hear of it once all are set.
    std::vector<int> changed;
    for (size_t i = 0; i < n; ++i) {
        const int at = island.nets[i];
        Level l = result[groupOf[i]];
        if (!l.driven) {
            l = Level{};
        }
        if (levels_[at] != l) {
            levels_[at] = l;
            changedAt_[at] = clock_ != nullptr ? clock_->now() : 0;
            changed.push_back(at);
        }
    }
    for (int at : changed) {
        for (const auto& fn : listeners_[at]) {
            fn();
        }
    }
}

}  // namespace norv::testbench
