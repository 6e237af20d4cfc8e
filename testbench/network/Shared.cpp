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

// A board that waits polls its doorbell while another board is awake, as that one is the board
// that may ring it, for about 6 us: another board on another core answers within that, sooner
// than a sleep and a wake-up would let it. Then it sleeps, and so does it at once when every
// other board sleeps. It never gives the core up between polls: on a busy machine the scheduler
// then runs something else for a whole time slice (bench/run's loaded network rows: 20 yields
// after the polls ran ten times slower than a sleep).
const int kSpins = 256;
// How often a spin looks at whether the others are still awake (their slots are other cores'
// cache lines).
const int kAwakeEvery = 16;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

bool othersAwake(const Shared& s, uint32_t me) {
    for (uint32_t j = 0; j < s.boards; ++j) {
        if (j != me && s.board[j].asleep.load(std::memory_order_relaxed) == 0 &&
            s.board[j].ended.load(std::memory_order_relaxed) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ringBell(BoardSlot& board) {
    board.bell.fetch_add(1, std::memory_order_seq_cst);
    // Awake from here on, as others see it: one that waits for it spins rather than sleeps too.
    if (board.asleep.exchange(0, std::memory_order_seq_cst) != 0) {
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

void waitBell(Shared& s, uint32_t me, uint32_t seen) {
    BoardSlot& slot = s.board[me];
    for (int k = 0; k < kSpins; ++k) {
        if (slot.bell.load(std::memory_order_seq_cst) != seen) {
            return;
        }
        if (k % kAwakeEvery == 0 && !othersAwake(s, me)) {
            break;
        }
        relax();
    }
    slot.asleep.store(1, std::memory_order_seq_cst);
    // At most 50 ms asleep, so that the caller can show its hang guard it is waiting, not hung.
    const timespec slice{0, 50000000};
    if (slot.bell.load(std::memory_order_seq_cst) == seen) {
        futex(slot.bell, FUTEX_WAIT, seen, &slice);
    }
    slot.asleep.store(0, std::memory_order_seq_cst);
}

}  // namespace norv::testbench::network
