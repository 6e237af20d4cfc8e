/*
 * Runs several sketch programs as child processes joined through one block of shared memory, and
 * reads back what each one recorded. Boards and wires are collected and checked first, and a board
 * must be added before a wire can name it. run() then turns the wires into peer tables in the
 * shared memory, starts the programs, reaps them as they exit and reads their files into the Board
 * objects. The lookups and reports work from those objects, so they have something to show after
 * run() has returned. A board's index in boards_ is its identity throughout: in wire ends, shared
 * slots, process ids and the sort order of the joined trace.
 */
#include "Network.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <new>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Export.h"
#include "Guard.h"
#include "Link.h"
#include "Shared.h"

namespace norv::testbench {

using network::kMaxBoards;
using network::Shared;

namespace {

// A file that cannot be opened gives an empty string, so a board that never started reads as one
// that wrote nothing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    if (in) {
        all << in.rdbuf();
    }
    return std::move(all).str();
}

// The narrow alphabet matters elsewhere: without ':' end() can split at the first colon, without
// '/' or '.' a name serves as a file name in the run's folder, and without ',' it fits a CSV
// column.
bool validName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// Gives the port's number, 0 for "Serial" and 2 for "Serial2", or -1 for text that names no port.
// Callers use the sign as the test for a port, so "Serial0" and "Serial4" are refused.
int serialPort(const std::string& what) {
    if (what == "Serial") {
        return 0;
    }
    if (what.size() == 7 && what.compare(0, 6, "Serial") == 0 && what[6] >= '1' && what[6] <= '3') {
        return what[6] - '0';
    }
    return -1;
}

// A pin as a wire names it: its number, or A and the number of an analog input. Each board
// resolves the name by its own profile (A0 is pin 14 on one board, 54 on another).
bool pinName(const std::string& what) {
    // One leading A is skipped, then one to three digits must follow: "13" and "A0" pass, while
    // "", "A" and "1234" do not.
    const size_t digits = !what.empty() && what[0] == 'A' ? 1 : 0;
    return what.size() > digits && what.size() <= digits + 3 &&
           std::all_of(what.begin() + static_cast<std::ptrdiff_t>(digits), what.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The shared memory of a run, unmapped and closed at the end.
struct Memory {
    int fd = -1;
    Shared* shared = nullptr;
    Memory() {
        // Not closed on exec: the boards' programs map it by its number.
        fd = memfd_create("norv-network", 0);
        // A new memfd has no length. It must be given its size before the mapping is touched, as
        // access beyond the end of the file raises SIGBUS.
        if (fd < 0 || ftruncate(fd, sizeof(Shared)) != 0) {
            throw std::runtime_error(std::string("no shared memory for a network: ") +
                                     strerror(errno));
        }
        // MAP_SHARED is what lets the boards' processes see each other's writes; a private mapping
        // would keep them in this process.
        void* m = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (m == MAP_FAILED) {
            throw std::runtime_error(std::string("no shared memory for a network: ") +
                                     strerror(errno));
        }
        // Constructed in place before a child exists, so no board can see the slots before their
        // initial values are set. The storage belongs to the mapping, so it is given back with
        // munmap and not with delete.
        shared = new (m) Shared;
    }
    ~Memory() {
        if (shared != nullptr) {
            munmap(shared, sizeof(Shared));
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    // A copy would unmap the same block and close the same descriptor a second time.
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
};

// Turns a wait status into the words report() puts after the board's name. run() calls it for a
// non-zero result; the signal test comes first because WEXITSTATUS has a meaning only for a
// program that exited.
std::string ending(int status) {
    if (WIFSIGNALED(status)) {
        return std::string("crashed: killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    }
    const int code = WEXITSTATUS(status);
    if (code == kHangStatus) {
        return "hung: its hang guard ended it";
    }
    // The sketch runner's own statuses for a refusal, a crash and an exit() (its message
    // says more).
    if (code == 2) {
        return "refused its input before setup() (its runner's exit status 2)";
    }
    if (code == 5) {
        return "crashed (its runner's exit status 5)";
    }
    if (code == 4) {
        return "stopped: it drove a net against another part or board (its runner's exit "
               "status 4)";
    }
    if (code == 6) {
        return "called exit() before the bound (its runner's exit status 6)";
    }
    return "exited with status " + std::to_string(code) + " before the bound";
}

}  // namespace

Network::Network() = default;

// Removes the folder run() made, files first, because rmdir refuses a folder that is not empty.
// Looking for .csv is enough here: VCD traces are chosen through keepTraces(), which also sets
// keep_.
Network::~Network() {
    if (!keep_ && !folder_.empty()) {
        for (const Board& b : boards_) {
            for (const char* ext : {".csv", ".out", ".err"}) {
                unlink((folder_ + "/" + b.name_ + ext).c_str());
            }
        }
        rmdir(folder_.c_str());
    }
}

Network& Network::add(const std::string& name, const std::string& program,
                      std::vector<std::string> args) {
    if (!validName(name)) {
        throw std::invalid_argument("a board's name is letters, digits, '_' and '-': \"" + name +
                                    "\"");
    }
    for (const Board& b : boards_) {
        if (b.name_ == name) {
            throw std::invalid_argument("two boards named " + name);
        }
    }
    // The shared memory is indexed by board number, so this limit keeps each index within
    // kMaxBoards.
    if (boards_.size() >= kMaxBoards) {
        throw std::invalid_argument("at most " + std::to_string(kMaxBoards) + " boards");
    }
    Board b;
    b.name_ = name;
    b.program_ = program;
    b.args_ = std::move(args);
    boards_.push_back(std::move(b));
    return *this;
}

// Replaces the options of an earlier call; it does not add to them.
Network& Network::common(std::vector<std::string> args) {
    common_ = std::move(args);
    return *this;
}

// Splits at the first colon: "sensor:Serial1" gives the board "sensor" and the end "Serial1". Text
// without a colon is taken whole as the name and leaves the end empty, which is refused even when
// the board exists.
Network::End Network::end(const std::string& text) const {
    const size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    const std::string what = colon == std::string::npos ? "" : text.substr(colon + 1);
    for (size_t k = 0; k < boards_.size(); ++k) {
        if (boards_[k].name_ == name) {
            if (what == "I2C" || serialPort(what) >= 0 || pinName(what)) {
                // The end keeps an index and not a pointer, because a later add() may move the
                // boards to new storage.
                return End{k, what};
            }
            throw std::invalid_argument(
                "\"" + text +
                "\": an end is NAME:Serial, NAME:Serial1..3, NAME:I2C or NAME:PIN (13, A0)");
        }
    }
    throw std::invalid_argument("\"" + text + "\": no board named " + name);
}

// Checks that both ends are of one kind and on different boards before it stores the wire. A
// refused wire leaves wires_ as it was.
Network& Network::wire(const std::string& a, const std::string& b) {
    const End x = end(a);
    const End y = end(b);
    const bool bus = x.what == "I2C";
    const bool port = serialPort(x.what) >= 0;
    if (bus != (y.what == "I2C") || port != (serialPort(y.what) >= 0)) {
        throw std::invalid_argument("\"" + a + "\" and \"" + b +
                                    "\": a wire joins two ports, two pins or two buses");
    }
    if (x.board == y.board) {
        throw std::invalid_argument("\"" + a + "\" and \"" + b + "\": a wire joins two boards");
    }
    // A two-way wire uses the TX of both ends, so both must be free. This has to come before the
    // wire is stored, or transmitting() would find the new wire itself and refuse it.
    if (port) {
        transmitting(x);
        transmitting(y);
    }
    wires_.emplace_back(x, y);
    // A pin conflict can arise through a chain of wires, so the new wire is stored on trial and
    // the resulting nets are searched. With a:2 to b:3 in place, adding b:3 to a:4 would put a:2
    // and a:4 in one net, and the wire is taken out again. The nets are copies, so the message can
    // still use them after the removal.
    if (!bus && !port) {
        for (const auto& net : pinNets()) {
            for (size_t i = 0; i < net.size(); ++i) {
                for (size_t j = i + 1; j < net.size(); ++j) {
                    if (net[i].board == net[j].board) {
                        wires_.pop_back();
                        std::string why = "\"";
                        why += a + "\" and \"";
                        why += b + "\": the wires would join ";
                        why += boards_[net[i].board].name_ + ":" + net[i].what;
                        why += " and " + boards_[net[j].board].name_ + ":" + net[j].what;
                        throw std::invalid_argument(why + ", two pins of one board");
                    }
                }
            }
        }
    }
    return *this;
}

// Merges pin wires into nets, starting afresh from wires_ at each call. From a:2-b:3 and c:4-d:5
// come two nets; a further wire b:3-c:4 finds its ends in nets 0 and 1, appends net 1 to net 0 and
// erases net 1, leaving one net of four ends.
std::vector<std::vector<Network::End>> Network::pinNets() const {
    std::vector<std::vector<End>> nets;
    // Finds the net that holds an end, or starts a new net with that end alone. Ends are compared
    // by board and by the text of the pin.
    const auto netOf = [&nets](const End& e) {
        for (size_t k = 0; k < nets.size(); ++k) {
            for (const End& f : nets[k]) {
                if (f.board == e.board && f.what == e.what) {
                    return k;
                }
            }
        }
        nets.push_back({e});
        return nets.size() - 1;
    };
    for (const auto& w : wires_) {
        if (w.first.what == "I2C" || serialPort(w.first.what) >= 0) {
            continue;
        }
        const size_t x = netOf(w.first);
        const size_t y = netOf(w.second);
        // Two ends already in one net need no merge; without this test a redundant wire would
        // erase the net it belongs to. The erase shifts later indexes, so x and y are not used
        // after it.
        if (x != y) {
            nets[x].insert(nets[x].end(), nets[y].begin(), nets[y].end());
            nets.erase(nets.begin() + static_cast<std::ptrdiff_t>(y));
        }
    }
    return nets;
}

// A two-way wire occupies the TX of both its ends, a one-way wire just that of its first. Being
// the receiver of a wireTx() therefore does not stop a port from being wired as a sender.
void Network::transmitting(const End& port) const {
    const auto same = [&](const End& e) { return e.board == port.board && e.what == port.what; };
    for (const auto& w : wires_) {
        if (same(w.first) || same(w.second)) {
            throw std::invalid_argument("\"" + boards_[port.board].name_ + ":" + port.what +
                                        "\" is wired already");
        }
    }
    for (const auto& w : sends_) {
        if (same(w.first)) {
            throw std::invalid_argument("the TX of \"" + boards_[port.board].name_ + ":" +
                                        port.what + "\" is wired already");
        }
    }
}

Network& Network::wireTx(const std::string& from, const std::string& to) {
    const End x = end(from);
    const End y = end(to);
    if (serialPort(x.what) < 0 || serialPort(y.what) < 0) {
        throw std::invalid_argument("\"" + from + "\" and \"" + to +
                                    "\": a TX is wired to a port's RX (NAME:Serial..Serial3)");
    }
    if (x.board == y.board) {
        throw std::invalid_argument("\"" + from + "\" and \"" + to + "\": a wire joins two boards");
    }
    // Just the sender is checked, so several ports may send to the same RX.
    transmitting(x);
    sends_.emplace_back(x, y);
    return *this;
}

// Giving the folder here makes run() skip its temporary one, and keep_ stops the destructor from
// deleting anything. Neither this nor run() creates the folder, so it must exist before the run.
void Network::keepTraces(const std::string& folder, bool vcd) {
    folder_ = folder;
    keep_ = true;
    vcd_ = vcd;
}

int Network::run(uint64_t until) {
    if (boards_.empty()) {
        throw std::invalid_argument("a network without boards");
    }
    if (folder_.empty()) {
        const char* tmp = getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/norv-network-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
        // afterwards. The folder stays for later runs of the same object, which write over its
        // files.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder for the boards' traces");
        }
        folder_ = pattern;
    }
    // Lives until run() returns, so the block stays mapped while children are being reaped and
    // their slots read. An exception on the way releases it too.
    Memory memory;
    Shared& shared = *memory.shared;
    shared.boards = static_cast<uint32_t>(boards_.size());
    for (size_t k = 0; k < boards_.size(); ++k) {
        // copy() adds no terminating zero; the last byte of the field is left for one.
        boards_[k].name_.copy(shared.board[k].name, network::kBoardNameBytes - 1);
    }
    for (const auto& w : wires_) {
        const End& x = w.first;
        const End& y = w.second;
        if (x.what == "I2C") {
            shared.board[x.board].bus = 1;
            shared.board[y.board].bus = 1;
        } else if (serialPort(x.what) >= 0) {
            const auto px = static_cast<uint8_t>(serialPort(x.what));
            const auto py = static_cast<uint8_t>(serialPort(y.what));
            // Each slot says where that port's TX goes. For sensor:Serial1 to display:Serial, with
            // sensor as board 0 and display as board 1, board 0's serial[1] becomes {1, 0} and
            // board 1's serial[0] becomes {0, 1}.
            shared.board[x.board].serial[px] = {static_cast<int8_t>(y.board), py};
            shared.board[y.board].serial[py] = {static_cast<int8_t>(x.board), px};
        }
    }
    // Each pin end knows every other end of its net, and the net has one end on each board.
    for (const auto& net : pinNets()) {
        // Two passes are needed: a peer is named by its board and its place in that board's pin
        // list, and the places are known once each end of the net has been given one. index[i] is
        // the place of net[i].
        std::vector<uint8_t> index;
        for (const End& e : net) {
            network::BoardSlot& s = shared.board[e.board];
            // Tested before the slot is taken, so pins[] is never written past its end. No program
            // has been started yet, so throwing here leaves no child behind.
            if (s.pinEnds >= network::kMaxPinWires) {
                throw std::invalid_argument("more than " + std::to_string(network::kMaxPinWires) +
                                            " wired pins on " + boards_[e.board].name_);
            }
            index.push_back(static_cast<uint8_t>(s.pinEnds));
            network::PinEnd& pinEnd = s.pins[s.pinEnds++];
            pinEnd = network::PinEnd{};
            e.what.copy(pinEnd.pin, network::kPinNameBytes - 1);
        }
        for (size_t i = 0; i < net.size(); ++i) {
            network::PinEnd& pinEnd = shared.board[net[i].board].pins[index[i]];
            for (size_t j = 0; j < net.size(); ++j) {
                if (j != i) {
                    // A net of three boards gives each end two peers. As a net has at most one pin
                    // of a board, an end has fewer peers than there are boards.
                    pinEnd.peer[pinEnd.peers++] = {static_cast<uint8_t>(net[j].board), index[j]};
                }
            }
        }
    }
    // Fills the sender's slot alone, so the receiver's own TX stays as it was. transmitting() has
    // made sure that this slot was not filled by a two-way wire above.
    for (const auto& [x, y] : sends_) {
        shared.board[x.board].serial[serialPort(x.what)] = {
            static_cast<int8_t>(y.board), static_cast<uint8_t>(serialPort(y.what))};
    }
    // -1 marks a board with no process to wait for, either not started or already reaped.
    std::vector<pid_t> pids(boards_.size(), -1);
    // The count is in microseconds and carries its unit: 5000000 becomes "5000000us".
    const std::string millis = std::to_string(until) + "us";
    for (size_t k = 0; k < boards_.size(); ++k) {
        Board& b = boards_[k];
        const std::string base = folder_ + "/" + b.name_;
        std::vector<std::string> args{b.program_, "--virtual", "--millis", millis};
        args.insert(args.end(), common_.begin(), common_.end());
        args.insert(args.end(), b.args_.begin(), b.args_.end());
        args.insert(args.end(), {"--trace", base + (vcd_ ? ".vcd" : ".csv")});
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        // argv points into the strings of args, so args must not grow or change from here until
        // the spawn; a reallocation would leave the pointers dangling. The same holds for env and
        // envp below.
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // Tells the child which inherited descriptor to map and which slot is its own, as
        // "FD:INDEX": descriptor 5 and the second board give "5:1".
        std::vector<std::string> env{std::string(network::kEnvironment) + "=" +
                                     std::to_string(memory.fd) + ":" + std::to_string(k)};
        for (char** e = environ; *e != nullptr; ++e) {
            // Inherited entries that begin with the same name are dropped, so that the child does
            // not find a second value beside its own.
            if (strncmp(*e, network::kEnvironment, strlen(network::kEnvironment)) != 0) {
                env.emplace_back(*e);
            }
        }
        std::vector<char*> envp;
        envp.reserve(env.size() + 1);
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // Standard output and error go to files and not to pipes, so a board that prints a lot
        // cannot block on a full pipe while this process waits for others. gather() reads them
        // later.
        posix_spawn_file_actions_addopen(&files, 1, (base + ".out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, (base + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int failed =
            posix_spawn(&pids[k], b.program_.c_str(), &files, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        // posix_spawn returns the error number itself and does not report it through errno. The
        // failed board's slot is marked as ended with its time at kNever, so that the others do
        // not wait for it; 127 is what a shell gives for a command it cannot find.
        if (failed != 0) {
            b.status_ = 127;
            b.ending_ = "could not start " + b.program_ + ": " + strerror(failed);
            pids[k] = -1;
            shared.board[k].ended.store(2);
            shared.board[k].next.store(network::kNever);
        }
    }
    // Rung once all the spawns have been tried, so that a board already waiting looks at the slots
    // again, including those of boards that failed to start.
    for (uint32_t j = 0; j < shared.boards; ++j) {
        network::ringBell(shared.board[j]);
    }
    // Each board that ends is let go by the others: one that crashed or hung before its
    // bound will never move its time on.
    for (size_t left = static_cast<size_t>(
             std::count_if(pids.begin(), pids.end(), [](pid_t p) { return p > 0; }));
         left > 0;) {
        bool any = false;
        for (size_t k = 0; k < pids.size(); ++k) {
            int status = 0;
            // WNOHANG gives 0 while the board still runs. Waiting for each pid by itself, and not
            // for any child, leaves other children of the calling process alone.
            if (pids[k] <= 0 || waitpid(pids[k], &status, WNOHANG) != pids[k]) {
                continue;
            }
            any = true;
            // A reaped pid must not be waited for again: the system may give the number to another
            // process.
            pids[k] = -1;
            --left;
            Board& b = boards_[k];
            // The shell's convention: a board killed by signal 11 gets 139, one that exits with 4
            // keeps 4.
            b.status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
            if (b.status_ != 0) {
                b.ending_ = ending(status);
            }
            // Still 0 here means that the program exited without marking its slot as ended. Even
            // with exit status 0 that counts as a failure, so the status becomes 1 and run() gives
            // 1.
            if (shared.board[k].ended.load() == 0) {
                shared.board[k].ended.store(2);
                if (b.status_ == 0) {
                    b.status_ = 1;
                    b.ending_ = "ended before the bound";
                }
            }
            // A board that is gone (ended) answers at no address.
            shared.board[k].next.store(network::kNever);
            // The bell comes after the stores to the slot, so a board it wakes finds the new
            // values. Without it, a sleeping board would notice only when its wait timed out.
            for (uint32_t j = 0; j < shared.boards; ++j) {
                network::ringBell(shared.board[j]);
            }
        }
        // A pass that reaped a board skips the sleep and looks again at once, as boards often end
        // together.
        if (!any) {
            // A board that has left the network ends within moments (its trace written): it is
            // looked for sooner than one that may still be running.
            bool leaving = false;
            for (size_t k = 0; k < pids.size(); ++k) {
                leaving = leaving || (pids[k] > 0 && shared.board[k].ended.load() != 0);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(leaving ? 50 : 500));
        }
    }
    // Each board's files read on a thread of its own: a long run's traces take a while.
    std::vector<std::future<void>> reading;
    for (Board& b : boards_) {
        // Each thread writes to its own Board and just reads folder_ and vcd_, so no lock is
        // needed. A future from std::async waits in its destructor, so no thread outlives this
        // call even if get() below throws.
        reading.push_back(std::async(std::launch::async, [this, &b] { gather(b); }));
    }
    int result = 0;
    for (size_t k = 0; k < boards_.size(); ++k) {
        // get() waits for the thread and passes on an exception thrown while reading.
        reading[k].get();
        if (boards_[k].status_ != 0) {
            result = 1;
        }
    }
    return result;
}

// Clears the old trace and ports first, so a second run does not add to the first one's results.
// With VCD traces nothing is parsed: the trace, the ports and history() stay empty, while output
// and errors are still read.
void Network::gather(Board& b) const {
    const std::string base = folder_ + "/" + b.name_;
    b.output_ = readFile(base + ".out");
    b.errors_ = readFile(base + ".err");
    b.trace_.clear();
    if (!vcd_) {
        std::istringstream csv(readFile(base + ".csv"));
        readCsv(csv, b.trace_);
    }
    for (Board::Port& p : b.ports_) {
        p = Board::Port{};
    }
    for (const Entry& e : b.trace_.entries()) {
        // Rebuilds each port's text from the Tx entries, one byte per entry, so text_ and written_
        // have the same length. An entry for a port beyond the four kept is passed over.
        if (e.kind == Entry::Tx && e.where < b.ports_.size()) {
            b.ports_[e.where].text_.push_back(static_cast<char>(e.value));
            b.ports_[e.where].written_.emplace_back(e.time, static_cast<uint8_t>(e.value));
        }
    }
}

const Network::Board& Network::board(const std::string& name) const {
    for (const Board& b : boards_) {
        if (b.name_ == name) {
            return b;
        }
    }
    throw std::out_of_range("no board named " + name);
}

std::vector<std::pair<uint64_t, int>> Network::Board::history(uint8_t pin, Entry::Kind kind) const {
    std::vector<std::pair<uint64_t, int>> out;
    for (const Entry& e : trace_.entries()) {
        if (e.kind == kind && e.where == pin) {
            out.emplace_back(e.time, e.value);
        }
    }
    return out;
}

// All the endings come first, then the boards' error lines, so a crash is not buried under another
// board's messages. The result is empty when no board has either.
std::string Network::report() const {
    std::string out;
    for (const Board& b : boards_) {
        if (!b.ending_.empty()) {
            out += "board " + b.name_ + " " + b.ending_ + "\n";
        }
    }
    for (const Board& b : boards_) {
        std::istringstream lines(b.errors_);
        for (std::string line; std::getline(lines, line);) {
            out += b.name_ + ": " + line + "\n";
        }
    }
    return out;
}

// Goes through writeCsv() and splits its lines, so that kind, where and value read as they do in a
// single board's trace. A line "TIME,REST" becomes "TIME,NAME,REST".
void Network::writeTrace(std::ostream& out) const {
    struct Row {
        uint64_t time;
        size_t board;
        std::string rest;
    };
    std::vector<Row> rows;
    for (size_t k = 0; k < boards_.size(); ++k) {
        std::ostringstream csv;
        writeCsv(boards_[k].trace_, csv);
        std::istringstream lines(csv.str());
        std::string line;
        std::getline(lines, line);  // the header
        while (std::getline(lines, line)) {
            const size_t comma = line.find(',');
            if (line.empty() || line[0] == '#' || comma == std::string::npos) {
                continue;
            }
            // The time is parsed to a number because sorting it as text would put 1000 before 200.
            rows.push_back(Row{std::stoull(line.substr(0, comma)), k, line.substr(comma + 1)});
        }
    }
    // Rows of one board at the same time compare equal, and the stable sort keeps them in the
    // order they were recorded; std::sort could swap them. At time 10, board 0's rows come before
    // board 1's.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
        return x.time != y.time ? x.time < y.time : x.board < y.board;
    });
    out << "time_us,board,kind,where,value\n";
    for (const Row& r : rows) {
        out << r.time << ',' << boards_[r.board].name_ << ',' << r.rest << '\n';
    }
}

}  // namespace norv::testbench
