// The start-up sketch on a bench that the program starts 1 ms before millis() wraps: the
// constructor already sees that time.
#include <gtest/gtest.h>

#include "Arduino.h"
#include "BenchTest.h"

void setup();

uint64_t norv::testbench::startTime() {
    return kMillisWrap - ms(1);
}

namespace {

using norv::testbench::BenchTest;
using norv::testbench::kMillisWrap;
using norv::testbench::ms;

using StartUpAt = BenchTest;

TEST_F(StartUpAt, TheConstructorSawTheStartTime) {
    bench.run(setup);
    // micros() shows board time in 32 bits: 2^32 * 1000 - 1000 us is 2^32 - 1000.
    EXPECT_EQ(bench.serial().text(), "constructor at 4294966296\r\npin 2 reads 1\r\n");
    EXPECT_GE(bench.now(), kMillisWrap - ms(1));
}

}  // namespace
