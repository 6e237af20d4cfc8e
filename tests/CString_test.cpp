// The board C library's bounded string copies, the host C library's own where it has them.
#include "CString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct CopyRow {
    const char* name;
    bool append;      // strlcat rather than strlcpy
    const char* dst;  // what the buffer holds before
    const char* src;
    // For an append this bounds the whole buffer, text already there and closing zero included,
    // not the room left.
    size_t size;
    // The length an unbounded call would reach, so a result of at least size means the text was
    // cut short.
    size_t result;
    const char* text;  // what it holds after
};

void PrintTo(const CopyRow& row, std::ostream* os) {
    *os << row.name;
}

class BoundedCopy : public testing::TestWithParam<CopyRow> {};

TEST_P(BoundedCopy, StaysInTheBufferAndReportsTheWholeLength) {
    const CopyRow& row = GetParam();
    char buf[16];
    // The filler makes a stray write past the bound show up in the last loop.
    memset(buf, '#', sizeof buf);
    memcpy(buf, row.dst, strlen(row.dst) + 1);
    const size_t result =
        row.append ? strlcat(buf, row.src, row.size) : strlcpy(buf, row.src, row.size);
    EXPECT_EQ(result, row.result);
    EXPECT_STREQ(buf, row.text);
    // Nothing past the bound is touched.
    for (size_t i = std::max(row.size, strlen(row.dst) + 1); i < sizeof buf; ++i) {
        // The scan starts past the setup's own copy of dst when that is longer than the bound: at
        // 7, not 3, for AppendNoZeroInBound.
        EXPECT_EQ(buf[i], '#') << i;
    }
}

// AppendCutShort has room for 5 - 2 - 1 = 2 characters and returns 2 + 4 = 6. With no zero in the
// first 3 bytes, AppendNoZeroInBound counts dst as 3 long, returns 3 + 2 = 5 and writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Board, BoundedCopy,
    testing::Values(CopyRow{"CopyFits", false, "", "abc", 8, 3, "abc"},
                    CopyRow{"CopyExactFit", false, "", "abc", 4, 3, "abc"},
                    CopyRow{"CopyCutShort", false, "", "abcdef", 4, 6, "abc"},
                    CopyRow{"CopySizeOneLeavesEmpty", false, "xyz", "abc", 1, 3, ""},
                    CopyRow{"CopySizeZeroWritesNothing", false, "xyz", "abc", 0, 3, "xyz"},
                    CopyRow{"AppendFits", true, "ab", "cd", 8, 4, "abcd"},
                    CopyRow{"AppendCutShort", true, "ab", "cdef", 5, 6, "abcd"},
                    CopyRow{"AppendToFullBuffer", true, "abc", "de", 4, 5, "abc"},
                    CopyRow{"AppendNoZeroInBound", true, "abcdef", "xy", 3, 5, "abcdef"},
                    CopyRow{"AppendSizeZero", true, "ab", "cd", 0, 2, "ab"}),
    [](const testing::TestParamInfo<CopyRow>& info) { return std::string(info.param.name); });

}  // namespace
