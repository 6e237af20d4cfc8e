// The pictures of an LCD replayed from the trace: the same display as the live model's, one
// picture for each look that held, and the last look always there.
#include "page/Displays.h"

#include <gtest/gtest.h>

#include "Arduino.h"
#include "BenchTest.h"
#include "testbench/devices/lcd_driver.h"

namespace {

using namespace lcd_driver;
using norv::testbench::LcdBackpack;
using norv::testbench::renderLcd;

using Displays = norv::testbench::BenchTest;

TEST_F(Displays, TheReplayShowsWhatTheLiveDisplayShowedAtEachTime) {
    LcdBackpack live;
    bench.attachI2c(0x27, live);
    Wire.begin();
    start();
    print("one");
    delay(100);
    const auto first = renderLcd(live.lcd());
    command(0x01);
    print("two");
    delay(1);
    command(0x0E);  // the cursor: a look of its own, as it holds
    delay(100);
    expander(0);  // the backlight goes out
    const auto pictures = norv::testbench::lcdBackpackPictures(bench.trace(), 0x27);
    ASSERT_GE(pictures.size(), 3u);
    EXPECT_EQ(pictures.front().lane, "LCD at 0x27");
    // The start-up's blank display held for the first delay, then "one" did.
    bool sawFirst = false;
    for (const auto& p : pictures) {
        sawFirst = sawFirst || p.picture == first;
    }
    EXPECT_TRUE(sawFirst);
    norv::testbench::LcdLook dark;
    dark.backlight = false;
    EXPECT_EQ(pictures.back().picture, renderLcd(live.lcd(), dark));
    // "two" showed for a millisecond only, less than a person sees: no picture of its own.
    for (size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_GE(pictures[i].time - pictures[i - 1].time, 20000u) << i;
    }
}

TEST_F(Displays, PastTheLimitOnlyTheLastLookIsKept) {
    LcdBackpack live;
    bench.attachI2c(0x27, live);
    Wire.begin();
    start();
    for (char c = 'a'; c <= 'j'; ++c) {
        const char text[] = {c, 0};
        print(text);
        delay(50);
    }
    norv::testbench::ReplayLimits limits;
    limits.pictures = 3;
    const auto pictures =
        norv::testbench::lcdBackpackPictures(bench.trace(), 0x27, 16, 2, {}, limits);
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures.back().picture, renderLcd(live.lcd()));
    EXPECT_TRUE(norv::testbench::lcdBackpackPictures(bench.trace(), 0x28).empty());
}

}  // namespace
