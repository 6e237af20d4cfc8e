// A display memory's digest, which a write updates in constant time: the exclusive or of each
// cell's share, so a write takes the old share out and puts the new one in.
#ifndef NORV_TESTBENCH_PARTS_MEMORYDIGEST_H
#define NORV_TESTBENCH_PARTS_MEMORYDIGEST_H

#include <stddef.h>
#include <stdint.h>

namespace norv::testbench {

// A cell's share of the digest, by its place and its value. The multiplication keeps it from
// being linear in the exclusive or, under which a memory of any one value would give one digest.
inline uint32_t cellHash(size_t index, uint32_t value) {
    uint32_t h = static_cast<uint32_t>(index) * 0x9E3779B1u ^ (value + 1u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 13);
}

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_MEMORYDIGEST_H
