// The buses on the bench: devices at I2C addresses and behind SPI chip selects, the board time
// their bytes take, their transactions in the trace, and the answers to bad input.
#include "Bus.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"
#include "Export.h"
#include "SPI.h"
#include "Wire.h"

namespace {

using norv::testbench::BenchTest;
using norv::testbench::Device;
using norv::testbench::RegisterMap;
using norv::testbench::Transaction;

using Bytes = std::vector<uint8_t>;
using Bus = BenchTest;

// Reads n bytes from `reg` of the device at `address` as a driver does: the register, a repeated
// start, the read.
Bytes readRegisters(uint8_t address, uint8_t reg, uint8_t n) {
    Wire.beginTransmission(address);
    Wire.write(reg);
    Wire.endTransmission(false);
    Wire.requestFrom(address, n);
    Bytes out;
    while (Wire.available() > 0) {
        out.push_back(static_cast<uint8_t>(Wire.read()));
    }
    return out;
}

TEST_F(Bus, ARegisterMapAutoIncrementsAndHonoursItsAccess) {
    RegisterMap registers(16);
    registers.set(0, 0xA5).readOnly(0).writeOnly(3);
    registers.follow(5, [](uint64_t t) { return static_cast<uint8_t>(t / 1000); });
    std::vector<std::pair<int, int>> writes;
    registers.onWrite([&](uint8_t reg, uint8_t v) { writes.emplace_back(reg, v); });
    bench.attachI2c(0x40, registers);
    Wire.begin();
    Wire.beginTransmission(0x40);
    const uint8_t data[] = {0x00, 0x11, 0x22, 0x33, 0x44};  // pointer 0, then registers 0 to 3
    Wire.write(data, sizeof data);
    ASSERT_EQ(Wire.endTransmission(), 0);
    EXPECT_EQ(registers.get(0), 0xA5);  // read-only: kept
    EXPECT_EQ(registers.get(1), 0x22);
    EXPECT_EQ(registers.get(3), 0x44);
    EXPECT_EQ(writes,
              (std::vector<std::pair<int, int>>{{0, 0x11}, {1, 0x22}, {2, 0x33}, {3, 0x44}}));
    bench.setTime(7000);
    // Registers 2 to 5: 3 is write-only and reads 0; 5 follows board time in ms.
    EXPECT_EQ(readRegisters(0x40, 2, 4), (Bytes{0x33, 0x00, 0x00, 7}));
    // The pointer wraps at the map's size.
    EXPECT_EQ(readRegisters(0x40, 15, 2), (Bytes{0x00, 0xA5}));
}

TEST_F(Bus, EachI2cByteTakesNineBitTimesAndEveryTransactionReadsBack) {
    RegisterMap registers;
    bench.attachI2c(0x40, registers);
    readRegisters(0x40, 0x10, 2);  // at 100 kHz: 90 us a byte
    Wire.setClock(400000);
    const uint64_t fast = bench.now();
    readRegisters(0x40, 0x10, 2);  // 22.5 us a byte; the half microseconds carry
    const std::vector<Transaction> h = bench.i2cHistory(0x40);
    ASSERT_EQ(h.size(), 4u);
    EXPECT_FALSE(h[0].read);
    EXPECT_EQ(h[0].bytes, Bytes{0x10});
    EXPECT_FALSE(h[0].stop);
    EXPECT_EQ(h[0].end - h[0].start, 180u);
    EXPECT_TRUE(h[1].read);
    EXPECT_EQ(h[1].bytes, (Bytes{0, 0}));
    EXPECT_TRUE(h[1].stop);
    EXPECT_EQ(h[1].start, h[0].end);
    EXPECT_EQ(h[1].end - h[1].start, 270u);
    EXPECT_EQ(h[3].end - fast, 112u);  // five bytes at 22.5 us
}

// Acknowledges its address and `accepted` data bytes, then no more.
class Refuses final : public Device {
  public:
    explicit Refuses(int accepted) : left_(accepted) {}
    bool write(uint8_t) override { return left_-- > 0; }
    Bytes seen;

  private:
    int left_;
};

TEST_F(Bus, NoDeviceAndARefusedByteGiveWiresStatusCodes) {
    Wire.beginTransmission(0x21);
    Wire.write(1);
    EXPECT_EQ(Wire.endTransmission(), 2);  // nobody at 0x21
    EXPECT_EQ(Wire.requestFrom(0x21, 3), 0);
    EXPECT_EQ(Wire.available(), 0);
    Refuses device(1);
    bench.attachI2c(0x21, device);
    Wire.beginTransmission(0x21);
    Wire.write("abc");
    EXPECT_EQ(Wire.endTransmission(), 3);
    const std::vector<Transaction> h = bench.i2cHistory(0x21);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_FALSE(h[0].acknowledged);
    EXPECT_EQ(h[0].status, 2);
    EXPECT_FALSE(h[1].acknowledged);
    EXPECT_TRUE(h[1].read);
    EXPECT_EQ(h[2].bytes, (Bytes{'a', 'b'}));  // the board stops at the refused byte
    EXPECT_EQ(h[2].status, 3);
    bench.detachI2c(0x21);
    Wire.beginTransmission(0x21);
    EXPECT_EQ(Wire.endTransmission(), 2);
}

// An address nothing answers is reported with the count of tries, and a device at what its digits
// read as in decimal is pointed out; a bus scan is one line.
TEST_F(Bus, AddressesThatNothingAnswersAreReported) {
    RegisterMap at27(8);
    bench.attachI2c(27, at27);  // 0x1B: 27 where 0x27 was meant
    for (int k = 0; k < 3; ++k) {
        Wire.beginTransmission(0x27);
        Wire.write(0);
        Wire.endTransmission();
    }
    Wire.requestFrom(0x27, 1);
    Wire.beginTransmission(0x60);
    Wire.endTransmission();
    Wire.beginTransmission(27);
    Wire.endTransmission();
    EXPECT_EQ(bench.report(),
              "I2C: the sketch addressed 0x27 4 times; nothing answers there (a device is at "
              "0x1B, which is 27 in decimal: was 0x27 meant?)\n"
              "I2C: the sketch addressed 0x60 once; nothing answers there\n");
    for (uint8_t a = 1; a < 127; ++a) {
        Wire.beginTransmission(a);
        Wire.endTransmission();
    }
    EXPECT_EQ(bench.report(),
              "I2C: the sketch addressed 125 addresses where nothing answers (0x01 to 0x7E), "
              "130 times in all\n");
}

// Answers 1, 2, then throws.
class Throws final : public Device {
  public:
    bool write(uint8_t) override { throw std::runtime_error("write refused by the model"); }
    uint8_t read() override {
        if (++n_ > 2) {
            throw std::runtime_error("no third byte");
        }
        return static_cast<uint8_t>(n_);
    }

  private:
    int n_ = 0;
};

TEST_F(Bus, ADeviceThatThrowsEndsItsTransactionWithStatusFourAndIsReported) {
    Throws device;
    bench.attachI2c(0x30, device);
    Wire.beginTransmission(0x30);
    Wire.write(9);
    EXPECT_EQ(Wire.endTransmission(), 4);
    EXPECT_EQ(Wire.requestFrom(0x30, 5), 2);  // what came before the throw is delivered
    EXPECT_EQ(Wire.read(), 1);
    EXPECT_EQ(Wire.read(), 2);
    EXPECT_EQ(Wire.read(), -1);
    const std::string r = bench.report();
    EXPECT_NE(r.find("I2C 0x30: the device threw at 0.000090 s: write refused by the model\n"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("no third byte"), std::string::npos) << r;
    EXPECT_EQ(bench.i2cHistory(0x30).back().status, 4);
}

// Echoes the previous byte (at first `first`), and counts its selections.
class Echo final : public Device {
  public:
    explicit Echo(uint8_t first = 0x5A) : last_(first) {}
    bool start(bool) override {
        ++starts;
        return true;
    }
    bool write(uint8_t b) override {
        last_ = b;
        return true;
    }
    uint8_t read() override { return last_; }
    void stop() override { ++stops; }
    int starts = 0;
    int stops = 0;

  private:
    uint8_t last_;
};

TEST_F(Bus, AnSpiDeviceAnswersWhileItsChipSelectIsLow) {
    Echo device;
    bench.attachSpi(10, device);
    pinMode(10, OUTPUT);
    digitalWrite(10, HIGH);
    SPI.begin();
    EXPECT_EQ(SPI.transfer(0x01), 0xFF);  // not selected: the line idles high
    SPI.beginTransaction(SPISettings(1000000, MSBFIRST, SPI_MODE0));
    digitalWrite(10, LOW);
    const uint64_t t = bench.now();
    EXPECT_EQ(SPI.transfer(0x11), 0x5A);
    EXPECT_EQ(SPI.transfer(0x22), 0x11);
    EXPECT_EQ(bench.now() - t, 16u);  // 8 us a byte at 1 MHz
    digitalWrite(10, HIGH);
    digitalWrite(10, LOW);
    EXPECT_EQ(SPI.transfer(0x33), 0x22);
    digitalWrite(10, HIGH);
    SPI.endTransaction();
    EXPECT_EQ(device.starts, 2);
    EXPECT_EQ(device.stops, 2);
    const std::vector<Transaction> h = bench.spiHistory(10);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].bytes, (Bytes{0x11, 0x22}));
    EXPECT_EQ(h[0].answer, (Bytes{0x5A, 0x11}));
    EXPECT_EQ(h[1].bytes, Bytes{0x33});
    EXPECT_EQ(bench.spiHistory(255).size(), 1u);  // the byte with nobody selected
    EXPECT_EQ(bench.report(), "");
}

// SPI.transfer(buffer, n) gives what n single transfers give: the answers, the board time and
// the trace, whether the device takes the run at once or a byte at a time, and with nobody or
// two devices selected.
TEST_F(Bus, ABufferTransferIsTheSameAsItsBytesOneByOne) {
    // Answers each byte by itself, a run at once (counting the runs) or a byte at a time.
    struct Answerer final : Device {
        Answerer(uint8_t key, bool runs) : key(key), takesRuns(runs) {}
        bool write(uint8_t) override { return true; }
        uint8_t transfer(uint8_t out) override { return out ^ key; }
        void transferBytes(uint8_t* bytes, size_t n) override {
            if (!takesRuns) {
                Device::transferBytes(bytes, n);
                return;
            }
            ++runs;
            for (size_t i = 0; i < n; ++i) {
                bytes[i] ^= key;
            }
        }
        uint8_t key;
        bool takesRuns;
        int runs = 0;
    };
    Answerer block(0x5A, true);
    Answerer echo(0x0F, false);
    Answerer other(0x3C, true);
    bench.attachSpi(10, block);
    bench.attachSpi(9, echo);
    bench.attachSpi(8, other);
    SPI.beginTransaction(SPISettings(1000000, MSBFIRST, SPI_MODE0));
    std::vector<uint8_t> sent(150);
    for (size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    const auto run = [&](uint8_t pin, bool buffered) {
        if (pin != 255) {
            digitalWrite(pin, LOW);
        }
        if (pin == 8) {
            digitalWrite(9, LOW);
        }
        std::vector<uint8_t> bytes = sent;
        const uint64_t t = bench.now();
        if (buffered) {
            SPI.transfer(bytes.data(), bytes.size());
        } else {
            for (uint8_t& b : bytes) {
                b = SPI.transfer(b);
            }
        }
        EXPECT_EQ(bench.now() - t, 8 * sent.size()) << int(pin);
        digitalWrite(8, HIGH);
        digitalWrite(9, HIGH);
        digitalWrite(10, HIGH);
        return bytes;
    };
    for (uint8_t pin : {10, 9, 8, 255}) {
        EXPECT_EQ(run(pin, true), run(pin, false)) << int(pin);
    }
    EXPECT_EQ(block.runs, 3);  // 150 bytes in blocks of 64
    const std::vector<Transaction> h = bench.spiHistory(10);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].bytes, sent);
    EXPECT_EQ(h[0].bytes, h[1].bytes);
    EXPECT_EQ(h[0].answer, h[1].answer);
    EXPECT_EQ(h[0].end - h[0].start, h[1].end - h[1].start);
}

TEST_F(Bus, TwoChipSelectsLowAtOnceAndOneLeftLowAreReported) {
    Echo a(0xF3);
    Echo b(0x3F);
    bench.attachSpi(9, a);
    bench.attachSpi(10, b);
    digitalWrite(9, LOW);
    digitalWrite(10, LOW);
    EXPECT_EQ(SPI.transfer(0xF0), 0x33);  // the board reads the bits both leave high
    EXPECT_EQ(SPI.transfer(0x0F), 0xF0);  // each got the byte
    digitalWrite(9, HIGH);
    EXPECT_EQ(bench.report(),
              "SPI: 2 transfers with more than one device selected\n"
              "SPI: chip select pin 10 left low since 0.000000 s\n");
    digitalWrite(10, HIGH);
    EXPECT_EQ(bench.report(), "SPI: 2 transfers with more than one device selected\n");
}

// On SPI the first byte of a selection is the register, bit 7 set for a read: the pointer is the
// register alone, so a read and a write of the same register meet.
TEST_F(Bus, ARegisterMapOnSpiTakesTheReadBitOffTheRegister) {
    RegisterMap registers;
    registers.set(0x02, 0x42);
    bench.attachSpi(10, registers);
    const auto select = [](std::initializer_list<uint8_t> bytes) {
        Bytes answer;
        digitalWrite(10, LOW);
        for (const uint8_t b : bytes) {
            answer.push_back(SPI.transfer(b));
        }
        digitalWrite(10, HIGH);
        return answer;
    };
    EXPECT_EQ(select({0x82, 0, 0}), (Bytes{0xFF, 0x42, 0x00}));  // registers 2 and 3
    EXPECT_EQ(registers.pointer(), 0x04);
    select({0x03, 0x99});
    EXPECT_EQ(registers.get(0x03), 0x99);
    EXPECT_EQ(select({0x83, 0}), (Bytes{0xFF, 0x99}));
}

int receivedCount = -1;
void onReceive(int n) {
    receivedCount = n;
}
void onRequest() {
    Wire.write(Wire.available());  // how many of the received bytes are unread
}

TEST_F(Bus, TheTestCanPlayTheControllerOfABoardThatIsATarget) {
    EXPECT_EQ(bench.i2cToBoard(0x08, {1}), 2);  // not a target yet
    Wire.begin(0x08);
    Wire.onReceive(onReceive);
    Wire.onRequest(onRequest);
    EXPECT_EQ(bench.i2cToBoard(0x09, {1}), 2);  // another address
    EXPECT_EQ(bench.i2cFromBoard(0x09, 1), Bytes{});
    EXPECT_EQ(Wire.available(), 0);
    EXPECT_EQ(bench.i2cToBoard(0x08, {1, 2, 3}), 0);
    EXPECT_EQ(receivedCount, 3);
    EXPECT_EQ(Wire.read(), 1);
    EXPECT_EQ(bench.i2cFromBoard(0x08, 4), Bytes{2});
    EXPECT_EQ(bench.i2cToBoard(0x08, Bytes(40, 7)), 3);  // beyond the 32-byte buffer
    EXPECT_EQ(receivedCount, 32);
    EXPECT_EQ(bench.i2cHistory(0x09).size(), 2u);
    const std::vector<Transaction> h = bench.i2cHistory(0x08);
    ASSERT_EQ(h.size(), 4u);
    EXPECT_FALSE(h[0].acknowledged);
    EXPECT_EQ(h[1].bytes, (Bytes{1, 2, 3}));
    EXPECT_EQ(h[2].bytes, Bytes{2});
    EXPECT_EQ(h[3].bytes.size(), 33u);  // the refused byte is in the trace too
    EXPECT_EQ(h[3].status, 3);
    Wire.onReceive(nullptr);
    Wire.onRequest(nullptr);
    Wire.end();
    EXPECT_EQ(bench.i2cToBoard(0x08, {1}), 2);
}

TEST_F(Bus, TransactionsAreInTheCsvAndTheVcd) {
    RegisterMap registers;
    bench.attachI2c(0x27, registers);
    Echo device;
    bench.attachSpi(10, device);
    Wire.beginTransmission(0x27);
    Wire.write(0x42);
    Wire.endTransmission();
    Wire.requestFrom(0x27, 1);
    digitalWrite(10, LOW);
    SPI.transfer(0x81);
    std::ostringstream csv;
    norv::testbench::writeCsv(bench.trace(), csv);
    EXPECT_EQ(csv.str(),
              "time_us,kind,where,value\n"
              "0,i2c_start,39,0\n"
              "180,i2c_tx,39,66\n"
              "180,i2c_end,39,0\n"
              "180,i2c_start,39,1\n"
              "360,i2c_rx,39,0\n"
              "360,i2c_end,39,0\n"
              "360,digital,10,0\n"
              "362,spi,10,33114\n");
    std::ostringstream vcd;
    norv::testbench::writeVcd(bench.trace(), vcd);
    for (const char* name : {"$var reg 2 \" i2c_0x27_start $end", "$var reg 9 # i2c_0x27_tx $end",
                             "$var reg 8 $ i2c_0x27_rx $end", "$var reg 9 % i2c_0x27_end $end",
                             "$var reg 16 & spi_cs10 $end", "#362000\nb1000000101011010 &"}) {
        EXPECT_NE(vcd.str().find(name), std::string::npos) << name << " in\n" << vcd.str();
    }
}

}  // namespace
