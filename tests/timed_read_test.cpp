// Stream's timed reads against a counting processor clock (scripted_clock.h) that moves time on
// by 1 ms per read.
#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "devices.h"
#include "scripted_clock.h"

namespace {

class TimedRead : public testing::Test {
  protected:
    void SetUp() override {
        scripted_clock::reads = 0;
        scripted_clock::now = 100 * (CLOCKS_PER_SEC / 1000);
        scripted_clock::step = CLOCKS_PER_SEC / 1000;
    }
};

TEST_F(TimedRead, AWaitingByteNeedsNoClock) {
    ScriptedStream in(std::string("a-12,5 xyzOK"));
    in.setTimeout(1000);
    in._startMillis = 7;
    EXPECT_EQ(in.timedPeek(), 'a');
    EXPECT_EQ(in.timedRead(), 'a');
    EXPECT_EQ(in.parseInt(), -12);
    EXPECT_EQ(in.parseFloat(), 5.0f);
    char buf[3];
    EXPECT_EQ(in.readBytes(buf, 2), 2u);
    EXPECT_TRUE(in.find("OK"));
    EXPECT_EQ(scripted_clock::reads, 0);
    EXPECT_EQ(in._startMillis, 7u) << "no wait began, so no start time was taken";
}

// With the clock at 100 ms and 1 ms later at each read, a wait of 3 ms asks the device at 100,
// 101 and 102 ms and gives up at 103; its start is the clock's first reading.
TEST_F(TimedRead, AWaitLastsTheTimeOutFromItsStart) {
    ScriptedStream in(std::string(""));
    in.setTimeout(3);
    EXPECT_EQ(in.timedRead(), -1);
    EXPECT_EQ(in.reads, 3);
    EXPECT_EQ(scripted_clock::reads, 4);
    EXPECT_EQ(in._startMillis, 100u);
    EXPECT_EQ(in.timedPeek(), -1);
    EXPECT_EQ(in.peeks, 3);
    EXPECT_EQ(in._startMillis, 104u);
}

// A device whose bytes arrive only after it has been asked `late` times in vain.
class LateStream : public ScriptedStream {
  public:
    LateStream(const char* bytes, size_t size, int late)
        : ScriptedStream(bytes, size), late(late) {}
    int read() override { return late-- > 0 ? -1 : ScriptedStream::read(); }
    int peek() override { return late-- > 0 ? -1 : ScriptedStream::peek(); }
    int late;
};

// A zero byte is a byte, whether it is there at once or arrives while the wait polls.
TEST_F(TimedRead, AZeroByteEndsTheWait) {
    LateStream in("\0\0", 2, 0);
    in.setTimeout(10);
    EXPECT_EQ(in.timedPeek(), 0);
    EXPECT_EQ(in.timedRead(), 0);
    in.late = 2;
    EXPECT_EQ(in.timedPeek(), 0);
    in.late = 2;
    EXPECT_EQ(in.timedRead(), 0);
    EXPECT_EQ(in.rest(), "");
}

TEST_F(TimedRead, AZeroTimeOutAsksTheDeviceOnce) {
    ScriptedStream in(std::string(""));
    EXPECT_EQ(in.timedRead(), -1);
    EXPECT_EQ(in.reads, 1);
    EXPECT_EQ(in._startMillis, 100u);
}

}  // namespace
