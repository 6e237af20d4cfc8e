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

// A board that waits spins this many polls first (a few microseconds): another board on another
// core often answers within them, sooner than a sleep and a wake-up would let it; on a busy
// machine the spin is short enough to cost little.
const int kSpins = 2000;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void wake(Shared& s) {
    s.sequence.fetch_add(1, std::memory_order_acq_rel);
    if (s.sleepers.load(std::memory_order_acquire) != 0) {
        futex(s.sequence, FUTEX_WAKE, INT_MAX, nullptr);
    }
}

void waitChange(Shared& s, uint32_t seen) {
    for (int k = 0; k < kSpins; ++k) {
        if (s.sequence.load(std::memory_order_acquire) != seen) {
            return;
        }
        relax();
    }
    s.sleepers.fetch_add(1, std::memory_order_acq_rel);
    // At most 50 ms asleep, so that the caller can show its hang guard it is waiting, not hung.
    const timespec slice{0, 50000000};
    if (s.sequence.load(std::memory_order_acquire) == seen) {
        futex(s.sequence, FUTEX_WAIT, seen, &slice);
    }
    s.sleepers.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace norv::testbench::network
