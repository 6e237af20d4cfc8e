// EEPROM: the erased memory, its cells, values of any plain type, the bounds, and the file that
// keeps it across runs.
#include "EEPROM.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

TEST(EEPROM, StartsErased) {
    // Const, so length and read must be callable on a memory that may not change.
    const EEPROMClass memory;
    EXPECT_EQ(memory.length(), 1024u);
    for (int i = 0; i < memory.length(); ++i) {
        ASSERT_EQ(memory.read(i), 0xFF) << i;
    }
    EXPECT_EQ(EEPROM.length(), 1024u);
}

TEST(EEPROM, WriteUpdateAndReadCells) {
    EEPROMClass memory;
    memory.write(0, 1);
    memory.update(1023, 2);
    memory.write(0, 3);
    EXPECT_EQ(memory.read(0), 3);
    EXPECT_EQ(memory.read(1023), 2);
    EXPECT_EQ(memory.read(1), 0xFF);
}

TEST(EEPROM, OutsideTheMemoryReadsErasedAndDropsWrites) {
    EEPROMClass memory;
    // The first two indices lie just outside either end; the two extremes would expose index
    // arithmetic that overflows.
    for (const int i : {-1, 1024, INT_MAX, INT_MIN}) {
        memory.write(i, 0);
        // Indexing outside the memory still gives a usable cell object, whose assignment is
        // dropped just as write drops its value.
        memory[i] = 0;
        EXPECT_EQ(memory.read(i), 0xFF) << i;
        EXPECT_EQ(memory[i], 0xFF) << i;
    }
    // The sweep shows that no write wrapped round to a real cell, as 1024 taken modulo 1024 would
    // have hit cell 0.
    for (int i = 0; i < memory.length(); ++i) {
        ASSERT_EQ(memory.read(i), 0xFF) << i;
    }
}

// The op receives its cell by value, yet its changes reach the memory because the cell object
// writes through. The result and the stored byte are separate fields because postfix operators
// give the old value: PostIncrement starts at 1, returns 1 and leaves 2.
struct CellRow {
    const char* name;
    uint8_t start;
    std::function<int(EERef)> op;  // what the expression gives, as an int
    int result;
    uint8_t cell;  // what the cell holds afterwards
};

void PrintTo(const CellRow& row, std::ostream* os) {
    *os << row.name;
}

class Cells : public testing::TestWithParam<CellRow> {};

// Cell 7 has an erased neighbour on each side, so an operator that touches more than its own byte
// is noticed.
TEST_P(Cells, BehaveLikeByteVariables) {
    EEPROMClass memory;
    memory.write(7, GetParam().start);
    EXPECT_EQ(GetParam().op(memory[7]), GetParam().result);
    EXPECT_EQ(memory.read(7), GetParam().cell);
    EXPECT_EQ(memory.read(6), 0xFF);
    EXPECT_EQ(memory.read(8), 0xFF);
}

// Arithmetic wraps at eight bits: 250 + 10 is 260, which is stored as 260 - 256 = 4, and 0 - 1 is
// stored as 0xFF. The result is expected to be the wrapped byte as well, not the wider int sum.
INSTANTIATE_TEST_SUITE_P(
    EEPROM, Cells,
    testing::Values(CellRow{"Read", 42, [](EERef c) { return c; }, 42, 42},
                    CellRow{"Assign", 0, [](EERef c) { return c = 9; }, 9, 9},
                    CellRow{"Update", 0, [](EERef c) { return c.update(5); }, 5, 5},
                    CellRow{"AddWraps", 250, [](EERef c) { return c += 10; }, 4, 4},
                    CellRow{"Subtract", 10, [](EERef c) { return c -= 3; }, 7, 7},
                    CellRow{"Multiply", 10, [](EERef c) { return c *= 3; }, 30, 30},
                    CellRow{"And", 0xF0, [](EERef c) { return c &= 0x3C; }, 0x30, 0x30},
                    CellRow{"Or", 0x01, [](EERef c) { return c |= 0x80; }, 0x81, 0x81},
                    CellRow{"Xor", 0xFF, [](EERef c) { return c ^= 0x0F; }, 0xF0, 0xF0},
                    CellRow{"PreIncrementWraps", 0xFF, [](EERef c) { return ++c; }, 0, 0},
                    CellRow{"PostIncrement", 1, [](EERef c) { return c++; }, 1, 2},
                    CellRow{"PreDecrement", 1, [](EERef c) { return --c; }, 0, 0},
                    CellRow{"PostDecrementWraps", 0, [](EERef c) { return c--; }, 0, 0xFF}),
    [](const testing::TestParamInfo<CellRow>& info) { return std::string(info.param.name); });

TEST(EEPROM, AssigningACellCopiesItsValue) {
    EEPROMClass memory;
    memory[1] = 5;
    // Both sides are cell objects, so this must copy the byte rather than make the left one refer
    // to cell 1. The later change of cell 1 to 6 would otherwise show in cell 0.
    memory[0] = memory[1];
    memory[1] = 6;
    EXPECT_EQ(memory[0], 5);
    EXPECT_EQ(memory[1], 6);
}

TEST(EEPROM, IteratesOverEveryCell) {
    EEPROMClass memory;
    int count = 0;
    // The loop variable is a cell object held by value, which is enough to write to the memory.
    // The counter is cut to its low eight bits, so cell 256 gets 0 again and cell 1023 gets 1023 -
    // 3 * 256 = 255.
    for (EERef cell : memory) {
        // cppcheck-suppress unreadVariable ; the cell writes through to the memory
        cell = static_cast<uint8_t>(count++);
    }
    EXPECT_EQ(count, 1024);
    EXPECT_EQ(memory.read(0), 0);
    EXPECT_EQ(memory.read(1023), 1023 % 256);
}

// Mixes member types to show that values are stored as raw bytes; the name array holds "motor" and
// its terminator exactly.
struct Settings {
    float gain;
    int32_t offset;
    char name[6];
};

TEST(EEPROM, PutAndGetValuesOfAnyPlainType) {
    EEPROMClass memory;
    const Settings in{1.5f, -7, "motor"};
    memory.put(10, in);
    // Zeroed first, so that matching members can only have come from get.
    Settings out{};
    memory.get(10, out);
    EXPECT_EQ(out.gain, 1.5f);
    EXPECT_EQ(out.offset, -7);
    EXPECT_STREQ(out.name, "motor");
    EXPECT_EQ(memory.read(9), 0xFF);
    // The first cell after the value. Using sizeof counts padding too: 14 bytes of members become
    // 16 with four-byte alignment, so cells 10 to 25 are used and 26 is checked.
    EXPECT_EQ(memory.read(10 + static_cast<int>(sizeof(Settings))), 0xFF);

    double d = 0;
    memory.put(0, 2.25);
    // The result of get can be compared directly, and 2.25 is exact in binary, so plain equality
    // is enough.
    EXPECT_EQ(memory.get(0, d), 2.25);
}

TEST(EEPROM, AValueRunningPastTheEndIsCut) {
    EEPROMClass memory;
    // Stored low byte first, 0x44 goes to cell 1022 and 0x33 to cell 1023, while 0x22 and 0x11
    // fall past the end and are dropped.
    memory.put(1022, uint32_t{0x11223344});
    uint32_t v = 0;
    memory.get(1022, v);
    // The two bytes that fit hold the low half (the host is little-endian); the rest read erased.
    EXPECT_EQ(v, 0xFFFF3344u);
    // Covers indices -2 to 1: the first two are outside and cells 0 and 1 were never written, so
    // four erased bytes replace the old value of v.
    memory.get(-2, v);
    EXPECT_EQ(v, 0xFFFFFFFFu);
}

// A scratch directory for the file tests, removed with everything in it.
class EEPROMFile : public testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place; the name is copied
        // to dir only after that.
        char pattern[] = "/tmp/eeprom_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Only a name so far: a test starts without the file unless it calls create.
        path = dir + "/settings.bin";
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    // A file that cannot be opened gives an empty string rather than an error.
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void create(const std::string& file, const std::string& bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the caller goes on.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static bool exists(const std::string& file) {
        struct stat st;
        return stat(file.c_str(), &st) == 0;
    }
    // Tells a replaced file from an untouched one, since a rename brings in another inode. A
    // missing file gives 0.
    static ino_t inode(const std::string& file) {
        struct stat st;
        return stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    std::string dir;
    std::string path;
};

TEST_F(EEPROMFile, SettingsSurviveARestart) {
    {
        // This object is gone before the second one is made, so the values read later can only
        // have come from the file.
        EEPROMClass memory;
        memory.write(0, 1);  // before the file: dropped when the file takes over
        ASSERT_TRUE(memory.attachFile(path.c_str()));
        EXPECT_EQ(memory.read(0), 0xFF);
        EXPECT_FALSE(exists(path));  // nothing written yet
        memory[3] = 42;
        memory.put(100, 1.5f);
        EXPECT_FALSE(memory.fileError());
    }
    const std::string image = contents(path);
    // Checked before indexing: a single changed cell must still save the whole memory.
    ASSERT_EQ(image.size(), 1024u);
    EXPECT_EQ(static_cast<uint8_t>(image[3]), 42);
    EXPECT_EQ(static_cast<uint8_t>(image[4]), 0xFF);
    EXPECT_FALSE(exists(path + ".tmp"));

    EEPROMClass next;
    ASSERT_TRUE(next.attachFile(path.c_str()));
    float f = 0;
    EXPECT_EQ(next.read(3), 42);
    EXPECT_EQ(next.get(100, f), 1.5f);
}

TEST_F(EEPROMFile, ReplacesTheFileOnlyWhenSomethingChanges) {
    EEPROMClass memory;
    ASSERT_TRUE(memory.attachFile(path.c_str()));
    memory.write(0, 7);
    const ino_t first = inode(path);
    memory.write(0, 7);
    memory.update(0, 7);
    EXPECT_EQ(inode(path), first);
    memory.write(0, 8);
    // The old file still exists while its replacement is written, so the two cannot share an inode
    // number.
    EXPECT_NE(inode(path), first);  // a new file, renamed over the old one
}

TEST_F(EEPROMFile, AShortFileIsErasedBeyondItsEnd) {
    create(path, "abc");
    EEPROMClass memory;
    ASSERT_TRUE(memory.attachFile(path.c_str()));
    EXPECT_EQ(memory.read(0), 'a');
    EXPECT_EQ(memory.read(2), 'c');
    EXPECT_EQ(memory.read(3), 0xFF);
    // Writing the last cell turns the three-byte file into a full image.
    memory.write(1023, 0);
    EXPECT_EQ(contents(path).size(), 1024u);
}

TEST_F(EEPROMFile, WhatIsNotAnImageIsRefusedAndLeftAlone) {
    // One byte more than the memory holds.
    const std::string tooLong(1025, 'x');
    create(path, tooLong);
    EEPROMClass memory;
    memory.write(0, 5);
    EXPECT_FALSE(memory.attachFile(path.c_str()));
    EXPECT_FALSE(memory.attachFile(dir.c_str()));
    EXPECT_FALSE(memory.attachFile(""));
    EXPECT_FALSE(memory.attachFile(nullptr));
    // Longer than the system accepts as a file name.
    EXPECT_FALSE(memory.attachFile(std::string(5000, 'a').c_str()));
    EXPECT_EQ(memory.read(0), 5);  // nothing changed
    memory.write(0, 6);
    EXPECT_EQ(contents(path), tooLong);  // nothing attached
}

TEST_F(EEPROMFile, AFailedSaveKeepsTheLastGoodFile) {
    EEPROMClass memory;
    ASSERT_TRUE(memory.attachFile(path.c_str()));
    // Leaves a good file holding 1 for the failed save to preserve.
    memory.write(0, 1);
    // A directory where the temporary file goes makes the next save fail.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    memory.write(0, 2);
    EXPECT_TRUE(memory.fileError());
    EXPECT_EQ(memory.read(0), 2);  // the memory itself has the value
    EXPECT_EQ(static_cast<uint8_t>(contents(path)[0]), 1);
    ASSERT_EQ(rmdir((path + ".tmp").c_str()), 0);
    // Attaching again clears the error and gives up the unsaved 2 in favour of the file's 1.
    ASSERT_TRUE(memory.attachFile(path.c_str()));
    EXPECT_FALSE(memory.fileError());
    EXPECT_EQ(memory.read(0), 1);  // attaching reads the file again
}

TEST_F(EEPROMFile, DetachedChangesStayInMemory) {
    EEPROMClass memory;
    ASSERT_TRUE(memory.attachFile(path.c_str()));
    memory.write(0, 1);
    // Detaching keeps the contents but ends the saving, so the next write changes memory to 2
    // while the file stays at 1.
    memory.detachFile();
    memory.write(0, 2);
    EXPECT_EQ(memory.read(0), 2);
    EXPECT_EQ(static_cast<uint8_t>(contents(path)[0]), 1);
}

}  // namespace
