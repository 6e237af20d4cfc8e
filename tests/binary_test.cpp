// The binary constants: each spells its value, whatever its number of digits.
#include "binary.h"

#include <gtest/gtest.h>

namespace {

TEST(Binary, EachNameSpellsItsValue) {
    const struct {
        const char* name;
        int value;
        int expected;
    } rows[] = {
        {"B0", B0, 0},
        {"B1", B1, 1},
        {"B10", B10, 2},
        {"B0101", B0101, 5},
        {"B111", B111, 7},
        {"B00000001", B00000001, 1},
        {"B10000000", B10000000, 128},
        {"B1010101", B1010101, 85},
        {"B11111111", B11111111, 255},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.value, r.expected) << r.name;
    }
}

}  // namespace
