// Pictures as PNG files: what is written reads back the same, the same picture gives the same
// bytes, a file that is no PNG is refused with its reason, and a comparison that fails leaves
// the actual picture and the difference beside the expected one.
#include "pictures/Image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

using norv::testbench::Image;
using norv::testbench::Rgb;

// A folder of the test's own, so that tests running side by side never share a file.
std::string scratch(const std::string& name) {
    const char* dir = getenv("TEST_TMPDIR");
    const std::string base = dir != nullptr ? dir : "/tmp";
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return base + "/" + test->test_suite_name() + "." + test->name() + "." +
           std::to_string(getpid()) + "." + name;
}

Image sample() {
    Image image(7, 5, {10, 20, 30});
    image.fill(2, 1, 3, 2, {200, 100, 50});
    image.set(6, 4, {255, 255, 255});
    return image;
}

TEST(Image, PngReadsBackAsWrittenWithTheSameBytesEachTime) {
    const std::string path = scratch("sample.png");
    ASSERT_TRUE(norv::testbench::writePng(sample(), path));
    Image read;
    std::string error;
    ASSERT_TRUE(norv::testbench::readPng(path, read, &error)) << error;
    EXPECT_EQ(read, sample());
    EXPECT_EQ(norv::testbench::encodePng(sample()), norv::testbench::encodePng(sample()));
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(bytes, norv::testbench::encodePng(sample()));
    // Compressed for speed, as a page's pictures are: the same bytes each time, the same picture.
    const std::string fast = norv::testbench::encodePng(sample(), true);
    EXPECT_EQ(fast, norv::testbench::encodePng(sample(), true));
    std::ofstream(path, std::ios::binary) << fast;
    ASSERT_TRUE(norv::testbench::readPng(path, read, &error)) << error;
    EXPECT_EQ(read, sample());
    remove(path.c_str());
}

TEST(Image, DrawingOutsideThePictureIsClipped) {
    Image image(3, 3);
    image.fill(-5, -5, 7, 7, {9, 9, 9});  // covers (0,0) to (1,1)
    image.set(3, 0, {1, 1, 1});
    image.paste(sample(), 2, 2);
    EXPECT_EQ(image.at(1, 1), (Rgb{9, 9, 9}));
    EXPECT_EQ(image.at(2, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(image.at(2, 2), (Rgb{10, 20, 30}));
    EXPECT_EQ(image.at(-1, 0), (Rgb{0, 0, 0}));
}

TEST(Image, WhatIsNoPngIsRefusedWithItsReason) {
    const std::string path = scratch("not.png");
    std::ofstream(path) << "hello";
    Image read = sample();
    std::string error;
    EXPECT_FALSE(norv::testbench::readPng(path, read, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(read, sample()) << "a refused file leaves the picture as it was";
    EXPECT_FALSE(norv::testbench::readPng(scratch("missing.png"), read, &error));
    EXPECT_FALSE(norv::testbench::writePng(sample(), "/nonexistent/folder/a.png", &error));
    remove(path.c_str());
}

TEST(Image, DifferencesCountPixelsBeyondTheTolerance) {
    Image other = sample();
    other.set(0, 0, {13, 20, 30});  // 3 off in one channel
    other.set(1, 0, {10, 20, 90});
    struct Row {
        const char* name;
        int tolerance;
        size_t expected;
    } const rows[] = {{"exact", 0, 2}, {"within three", 3, 1}, {"within sixty", 60, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(norv::testbench::countDifferences(sample(), other, row.tolerance), row.expected)
            << row.name;
    }
    EXPECT_EQ(norv::testbench::countDifferences(sample(), Image(7, 4)), 35u) << "sizes differ";
}

TEST(Image, AFailedComparisonLeavesTheActualPictureAndTheDifference) {
    const std::string expected = scratch("expected.png");
    ASSERT_TRUE(norv::testbench::writePng(sample(), expected));
    std::string message;
    EXPECT_TRUE(norv::testbench::compareWithPng(sample(), expected, message));
    Image changed = sample();
    changed.set(0, 0, {0, 0, 0});
    changed.set(3, 3, {0, 0, 0});
    EXPECT_FALSE(norv::testbench::compareWithPng(changed, expected, message));
    EXPECT_NE(message.find("2 of 35 pixels differ"), std::string::npos) << message;
    const std::string stem = expected.substr(0, expected.size() - 4);
    Image actual;
    Image diff;
    ASSERT_TRUE(norv::testbench::readPng(stem + ".actual.png", actual));
    ASSERT_TRUE(norv::testbench::readPng(stem + ".diff.png", diff));
    EXPECT_EQ(actual, changed);
    EXPECT_EQ(diff.at(0, 0), (Rgb{255, 0, 0}));
    EXPECT_NE(diff.at(1, 0), (Rgb{255, 0, 0}));
    EXPECT_NE(message.find(stem + ".diff.png"), std::string::npos) << message;
    for (const char* p : {".png", ".actual.png", ".diff.png"}) {
        remove((stem + p).c_str());
    }
}

}  // namespace
