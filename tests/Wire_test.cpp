/*
 * Checks the two-wire bus object Wire from both sides, as controller and as target. The controller
 * tests put a OneDevice behind Wire for their duration and compare what reached it with what Wire
 * returned; the first test installs none and reads the printed lines instead. The target test
 * plays the controller itself, through targetReceive and targetRequest. Wire is one object shared
 * by all the tests, so settings left on it carry over to the next.
 */
#include "Wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Backend.h"
#include "capture.h"

namespace {

// A bus with one device that acknowledges everything and answers 0, 1, 2...; it records what
// the board sent.
class OneDevice final : public norv::Backend {
  public:
    // Installs itself as the backend and keeps the one it replaced, which the destructor puts
    // back; nested instances must therefore end in reverse order.
    OneDevice() : previous_(norv::setBackend(this)) {}
    ~OneDevice() { norv::setBackend(previous_); }
    OneDevice(const OneDevice&) = delete;
    OneDevice& operator=(const OneDevice&) = delete;

    uint8_t i2cWrite(uint8_t address, const uint8_t* data, size_t n, bool stop) override {
        // The bytes are copied, so a test can look at them after Wire has reused its buffer.
        sent.push_back({address, std::vector<uint8_t>(data, data + n), stop});
        return status;
    }
    size_t i2cRead(uint8_t /*address*/, uint8_t* data, size_t n, bool /*stop*/) override {
        asked.push_back(n);
        for (size_t k = 0; k < n; ++k) {
            data[k] = static_cast<uint8_t>(k);
        }
        return n;
    }

    struct Sent {
        uint8_t address;
        std::vector<uint8_t> bytes;
        bool stop;
    };
    std::vector<Sent> sent;
    std::vector<size_t> asked;
    // What every i2cWrite returns; 0 stands for success.
    uint8_t status = 0;

  private:
    // Declared last so that the vectors and the status exist before setBackend receives this
    // object.
    norv::Backend* previous_;
};

TEST(Wire, OnTheConsoleNoAddressIsAcknowledgedAndEachCallPrintsALine) {
    StdoutCapture out;
    Wire.begin();
    Wire.setClock(400000);
    Wire.beginTransmission(0x27);
    Wire.write(0x01);
    EXPECT_EQ(Wire.endTransmission(), 2);
    EXPECT_EQ(Wire.requestFrom(0x50, 4), 0);
    EXPECT_EQ(Wire.available(), 0);
    EXPECT_EQ(Wire.read(), -1);
    EXPECT_EQ(out.text(),
              "Set I2C to controller\n"
              "Set I2C clock to 400000 Hz\n"
              "I2C write to 0x27 of 1 bytes: address not acknowledged\n"
              "I2C read from 0x50 of 4 bytes: address not acknowledged\n");
}

TEST(Wire, ATransmissionSendsItsBytesStringsAndBuffersAtEndTransmission) {
    OneDevice bus;
    Wire.beginTransmission(0x1D);
    Wire.write(0x10);
    Wire.write("ab");
    Wire.write(0);  // the byte 0, as board code writes it
    const uint8_t more[] = {7, 8};
    EXPECT_EQ(Wire.write(more, 2), 2u);
    EXPECT_TRUE(bus.sent.empty());  // nothing goes before endTransmission
    EXPECT_EQ(Wire.endTransmission(false), 0);
    ASSERT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(bus.sent[0].address, 0x1D);
    EXPECT_EQ(bus.sent[0].bytes, (std::vector<uint8_t>{0x10, 'a', 'b', 0, 7, 8}));
    EXPECT_FALSE(bus.sent[0].stop);
    // cppcheck-suppress unreadVariable ; i2cWrite reads it, called through the backend
    bus.status = 3;
    // With no bytes written the transmission still reaches the bus, or the status 3 could not come
    // back.
    Wire.beginTransmission(0x1D);
    EXPECT_EQ(Wire.endTransmission(), 3);  // the bus's status comes through
}

TEST(Wire, MoreThanTheBufferHoldsIsRefusedAndNothingIsSent) {
    OneDevice bus;
    Wire.beginTransmission(0x50);
    for (int k = 0; k < BUFFER_LENGTH; ++k) {
        ASSERT_EQ(Wire.write(static_cast<uint8_t>(k)), 1u);
    }
    // One byte past a full buffer is refused, and endTransmission then reports 1 without calling
    // the backend, rather than sending a truncated message.
    EXPECT_EQ(Wire.write(0xAA), 0u);
    EXPECT_EQ(Wire.endTransmission(), 1);
    EXPECT_TRUE(bus.sent.empty());
    // The next transmission starts afresh.
    Wire.clearWriteError();
    Wire.beginTransmission(0x50);
    Wire.write(1);
    EXPECT_EQ(Wire.endTransmission(), 0);
    EXPECT_EQ(bus.sent.size(), 1u);
}

TEST(Wire, ARequestIsClampedToTheBufferAndReadsEndWithMinusOne) {
    OneDevice bus;
    EXPECT_EQ(Wire.requestFrom(0x50, 40), BUFFER_LENGTH);
    EXPECT_EQ(bus.asked.back(), size_t{BUFFER_LENGTH});
    EXPECT_EQ(Wire.available(), BUFFER_LENGTH);
    // Peeking leaves the byte in place, so the loop below still begins at 0.
    EXPECT_EQ(Wire.peek(), 0);
    for (int k = 0; k < BUFFER_LENGTH; ++k) {
        EXPECT_EQ(Wire.read(), k);
    }
    EXPECT_EQ(Wire.available(), 0);
    EXPECT_EQ(Wire.read(), -1);
    EXPECT_EQ(Wire.peek(), -1);
}

TEST(Wire, ARequestWithAnInternalAddressWritesItFirstWithoutAStop) {
    OneDevice bus;
    // The typed braces match the five-argument form: device, count, internal address, its size in
    // bytes, stop. The address goes out high byte first, 0x1234 as 0x12, 0x34.
    EXPECT_EQ(Wire.requestFrom(uint8_t{0x50}, uint8_t{2}, uint32_t{0x1234}, uint8_t{2}, uint8_t{1}),
              2);
    ASSERT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(bus.sent[0].bytes, (std::vector<uint8_t>{0x12, 0x34}));
    EXPECT_FALSE(bus.sent[0].stop);
    EXPECT_EQ(bus.asked.back(), 2u);
}

// Starts at a value no byte count can have, so a callback that never ran shows.
int received = -1;
void onReceive(int n) {
    received = n;
}
void onRequest() {
    Wire.write("hi");
}

TEST(Wire, AsATargetItHandsWhatArrivesToOnReceiveAndAnswersFromOnRequest) {
    StdoutCapture out;
    Wire.begin(0x08);
    Wire.onReceive(onReceive);
    Wire.onRequest(onRequest);
    const uint8_t in[] = {5, 6, 7};
    Wire.targetReceive(in, 3);
    EXPECT_EQ(received, 3);
    EXPECT_EQ(Wire.read(), 5);
    uint8_t answer[4] = {};
    // There is room for four bytes but onRequest writes two, so the result is 2.
    EXPECT_EQ(Wire.targetRequest(answer, 4), 2u);
    EXPECT_EQ(answer[0], 'h');
    EXPECT_EQ(answer[1], 'i');
    EXPECT_EQ(Wire.targetRequest(answer, 1), 1u);  // the controller reads no more than it asks
    // Unhooks the callbacks, which would otherwise stay on the shared Wire after this test.
    Wire.onReceive(nullptr);
    Wire.onRequest(nullptr);
    EXPECT_EQ(out.text(), "Set I2C to target at 0x08\n");
}

}  // namespace
