#include "Shared.h"

#include <limits.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace norv::testbench::network {

namespace {

long futex(std::atomic<uint32_t>& word, int op, uint32_t value, const timespec* timeout) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is a plain word");
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), op, value, timeout, nullptr, 0);
}

// A board that waits spins this many polls first (about a microsecond): another board on
// another core often answers within them, sooner than a sleep and a wake-up would let it. On a
// busy machine a longer spin takes the core from the board that would answer (bench/run's
// network rows: 20000 polls ran three times slower there than 100).
const int kSpins = 200;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

bool changed(const Shared& s, uint32_t me, uint32_t seen, const uint64_t* nexts) {
    if (s.board[me].bell.load(std::memory_order_seq_cst) != seen) {
        return true;
    }
    for (uint32_t j = 0; j < s.boards; ++j) {
        if (j != me && s.board[j].next.load(std::memory_order_seq_cst) != nexts[j]) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ringBell(BoardSlot& board) {
    board.bell.fetch_add(1, std::memory_order_seq_cst);
    if (board.asleep.load(std::memory_order_seq_cst) != 0) {
        futex(board.bell, FUTEX_WAKE, INT_MAX, nullptr);
    }
}

void ringWaiting(Shared& s, uint32_t from, uint64_t next) {
    for (uint32_t k = 0; k < s.boards; ++k) {
        if (k != from && s.board[k].wants.load(std::memory_order_seq_cst) <= next) {
            ringBell(s.board[k]);
        }
    }
}

void waitChange(Shared& s, uint32_t me, uint32_t seen, const uint64_t* nexts) {
    for (int k = 0; k < kSpins; ++k) {
        if (changed(s, me, seen, nexts)) {
            return;
        }
        relax();
    }
    BoardSlot& slot = s.board[me];
    slot.asleep.store(1, std::memory_order_seq_cst);
    // At most 50 ms asleep, so that the caller can show its hang guard it is waiting, not hung.
    const timespec slice{0, 50000000};
    if (!changed(s, me, seen, nexts)) {
        futex(slot.bell, FUTEX_WAIT, seen, &slice);
    }
    slot.asleep.store(0, std::memory_order_seq_cst);
}

}  // namespace norv::testbench::network
