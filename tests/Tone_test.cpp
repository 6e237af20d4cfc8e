// The one tone generator: which pin plays after each call, on a clock in microseconds.
#include "Tone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One step of a scripted sequence, with the answers expected from it. A Stop step ignores
// `durationMs` and `made`, so its row fills them with 0 and false.
struct Call {
    enum What { Start, Stop } what;
    uint8_t pin;
    uint64_t at;
    // Milliseconds, while `at` counts microseconds; 0 sets no end.
    unsigned long durationMs;  // for Start
    bool made;                 // what Start answers
    int playing;               // the pin that plays right after the call, or -1
};

struct Row {
    const char* name;
    std::vector<Call> calls;
};

class Tones : public testing::TestWithParam<Row> {};

// One generator serves the whole row, so each call meets the state its predecessors left, and the
// order of the calls matters.
TEST_P(Tones, OnePinAtATime) {
    norv::ToneGenerator generator;
    for (size_t k = 0; k < GetParam().calls.size(); ++k) {
        const Call& c = GetParam().calls[k];
        if (c.what == Call::Start) {
            EXPECT_EQ(generator.start(c.pin, c.at, c.durationMs), c.made) << "call " << k;
        } else {
            // stop() takes no time; `at` then serves only the query below.
            generator.stop(c.pin);
        }
        EXPECT_EQ(generator.playing(c.at), c.playing) << "after call " << k;
    }
}

// Converting -1 wraps to the largest unsigned long. Where that type has 64 bits, this many
// milliseconds exceeds a 64-bit count of microseconds.
const unsigned long kMax = static_cast<unsigned long>(-1);

// The end of a tone is exclusive: 5 ms from 1000 ends at 6000, so pin 9 is refused at 5999 and
// accepted at 6000. Restarting pin 8 at 4000 with 0 replaces its end at 5000, so it still plays at
// 1000000.
INSTANTIATE_TEST_SUITE_P(
    Tone, Tones,
    testing::Values(Row{"ASecondPinIsRefusedUntilNoTone",
                        {{Call::Start, 8, 0, 0, true, 8},
                         {Call::Start, 9, 10, 0, false, 8},
                         {Call::Stop, 9, 20, 0, false, 8},
                         {Call::Stop, 8, 30, 0, false, -1},
                         {Call::Start, 9, 40, 0, true, 9}}},
                    Row{"ATimedToneFreesItAtItsEnd",
                        {{Call::Start, 8, 1000, 5, true, 8},
                         {Call::Start, 9, 5999, 0, false, 8},
                         {Call::Start, 9, 6000, 0, true, 9}}},
                    Row{"ThePlayingPinTakesANewDuration",
                        {{Call::Start, 8, 0, 5, true, 8},
                         {Call::Start, 8, 4000, 0, true, 8},
                         {Call::Start, 9, 1000000, 0, false, 8}}},
                    Row{"ADurationBeyondTheClockNeverEnds",
                        {{Call::Start, 8, 10, kMax, true, 8},
                         {Call::Start, 9, ~uint64_t{0} - 1, 0, false, 8}}},
                    Row{"NoToneWithNothingPlaying", {{Call::Stop, 8, 0, 0, false, -1}}}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
