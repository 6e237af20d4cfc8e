// The colour TFT as a graphics library drives it over SPI: a hardware reset on RST, the start-up
// commands with D/C low and their parameters with D/C high, each under its own chip select;
// then windows filled pixel by pixel (transfer16) or from a buffer, in each rotation.
#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"
#include "SPI.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "parts/TftDisplay.h"

namespace norv::testbench {
namespace {

constexpr uint8_t kCs = 10, kDc = 9, kRst = 8;
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;
constexpr Rgb kRgbRed{255, 0, 0}, kRgbBlue{0, 0, 255}, kRgbBlack{0, 0, 0};

std::string tftCircuit(const std::string& attrs = "") {
    return circuitText({R"({ "type": "wokwi-ili9341", "id": "tft", "attrs": { )" + attrs + " } }"},
                       {R"([ "tft:CS", "uno:10", "" ])", R"([ "tft:D/C", "uno:9", "" ])",
                        R"([ "tft:RST", "uno:8", "" ])", R"([ "tft:MOSI", "uno:11", "" ])",
                        R"([ "tft:SCK", "uno:13", "" ])", R"([ "tft:MISO", "uno:12", "" ])",
                        R"([ "tft:VCC", "uno:5V", "" ])", R"([ "tft:GND", "uno:GND.1", "" ])"});
}

// What a library's driver does, a transaction at a time.
struct Driver {
    void begin() {
        for (uint8_t p : {kCs, kDc, kRst}) {
            pinMode(p, OUTPUT);
        }
        digitalWrite(kCs, HIGH);
        digitalWrite(kRst, HIGH);
        delay(5);
        digitalWrite(kRst, LOW);
        delay(20);
        digitalWrite(kRst, HIGH);
        delay(150);
        SPI.begin();
        command(0x01);  // software reset
        delay(150);
        // Power, VCOM, frame rate, gamma: taken and ignored.
        command(0xCB, {0x39, 0x2C, 0x00, 0x34, 0x02});
        command(0xC0, {0x23});
        command(0xC5, {0x3E, 0x28});
        command(0xB1, {0x00, 0x18});
        command(0xE0, {0x0F, 0x31, 0x2B, 0x0C, 0x0E, 0x08, 0x4E, 0xF1, 0x37, 0x07, 0x10, 0x03, 0x0E,
                       0x09, 0x00});
        command(0x36, {0x48});  // MX, BGR: rotation 0
        command(0x3A, {0x55});  // 16 bits a pixel
        command(0x11);          // sleep out
        delay(120);
        command(0x29);  // display on
    }
    void command(uint8_t op, std::initializer_list<uint8_t> params = {}) {
        SPI.beginTransaction(SPISettings(8000000, MSBFIRST, SPI_MODE0));
        digitalWrite(kCs, LOW);
        digitalWrite(kDc, LOW);
        SPI.transfer(op);
        digitalWrite(kDc, HIGH);
        for (uint8_t p : params) {
            SPI.transfer(p);
        }
        digitalWrite(kCs, HIGH);
        SPI.endTransaction();
    }
    void rotate(int r) {
        static const uint8_t kMadctl[] = {0x48, 0x28, 0x88, 0xE8};
        command(0x36, {kMadctl[r]});
    }
    void window(int x, int y, int w, int h) {
        const int x1 = x + w - 1, y1 = y + h - 1;
        command(0x2A, {uint8_t(x >> 8), uint8_t(x), uint8_t(x1 >> 8), uint8_t(x1)});
        command(0x2B, {uint8_t(y >> 8), uint8_t(y), uint8_t(y1 >> 8), uint8_t(y1)});
    }
    // A window's pixels: one transfer16 each, or a line buffer at a time.
    void fill(int x, int y, int w, int h, uint16_t colour, bool buffered = false) {
        window(x, y, w, h);
        command(0x2C);
        SPI.beginTransaction(SPISettings(8000000, MSBFIRST, SPI_MODE0));
        digitalWrite(kCs, LOW);
        digitalWrite(kDc, HIGH);
        const long n = long(w) * h;
        if (buffered) {
            std::vector<uint8_t> line(2 * size_t(w));
            for (int row = 0; row < h; ++row) {
                for (size_t i = 0; i < line.size(); i += 2) {
                    line[i] = uint8_t(colour >> 8);
                    line[i + 1] = uint8_t(colour);
                }
                SPI.transfer(line.data(), line.size());
            }
        } else {
            for (long i = 0; i < n; ++i) {
                SPI.transfer16(colour);
            }
        }
        digitalWrite(kCs, HIGH);
        SPI.endTransaction();
    }
    // Data bytes in a selection of their own.
    void data(std::initializer_list<uint8_t> bytes) {
        digitalWrite(kCs, LOW);
        digitalWrite(kDc, HIGH);
        for (uint8_t b : bytes) {
            SPI.transfer(b);
        }
        digitalWrite(kCs, HIGH);
    }
    // Bytes of a read after the command: `n` clocked out with D/C high.
    std::vector<uint8_t> read(uint8_t op, size_t n) {
        digitalWrite(kCs, LOW);
        digitalWrite(kDc, LOW);
        SPI.transfer(op);
        digitalWrite(kDc, HIGH);
        std::vector<uint8_t> answer;
        for (size_t i = 0; i < n; ++i) {
            answer.push_back(SPI.transfer(0x00));
        }
        digitalWrite(kCs, HIGH);
        return answer;
    }
};

class TftDisplayTest : public BenchTest {
  protected:
    size_t count(const TftDisplay& t, Rgb colour) const {
        size_t n = 0;
        for (int y = 0; y < t.height(); ++y) {
            for (int x = 0; x < t.width(); ++x) {
                n += t.pixel(x, y) == colour ? 1 : 0;
            }
        }
        return n;
    }
    Driver tft;
};

TEST_F(TftDisplayTest, ALibrarysStartUpThenWindowsFilledPixelByPixelAndFromABuffer) {
    Circuit circuit(bench, tftCircuit(), "tft.json");
    const TftDisplay& screen = circuit.part<TftDisplay>("tft");
    EXPECT_EQ(screen.state(), "asleep");
    EXPECT_EQ(screen.pixel(0, 0), (Rgb{255, 255, 255}));  // an unlit panel shows white
    tft.begin();
    EXPECT_EQ(screen.chipSelect(), kCs);
    EXPECT_TRUE(screen.controller().on());
    EXPECT_EQ(screen.controller().bitsPerPixel(), 16);
    EXPECT_EQ(screen.rotation(), 0);
    EXPECT_EQ(screen.width(), 240);
    EXPECT_EQ(screen.height(), 320);

    tft.fill(0, 0, 240, 320, 0x0000, true);
    EXPECT_EQ(count(screen, kRgbBlack), 240u * 320u);
    tft.fill(10, 20, 30, 40, kRed);
    tft.fill(200, 300, 40, 20, kBlue, true);
    EXPECT_EQ(count(screen, kRgbRed), 30u * 40u);
    EXPECT_EQ(count(screen, kRgbBlue), 40u * 20u);
    for (const auto& at : {std::pair<int, int>{10, 20}, {39, 59}, {10, 59}, {39, 20}}) {
        EXPECT_EQ(screen.pixel(at.first, at.second), kRgbRed) << at.first << "," << at.second;
    }
    EXPECT_EQ(screen.pixel(40, 20), kRgbBlack);
    EXPECT_EQ(screen.pixel(10, 19), kRgbBlack);
    EXPECT_EQ(screen.pixel(239, 319), kRgbBlue);
    // The picture is the glass pixel for pixel.
    const Image picture = screen.picture();
    ASSERT_EQ(picture.width(), 240);
    ASSERT_EQ(picture.height(), 320);
    EXPECT_EQ(picture.at(10, 20), kRgbRed);
    EXPECT_EQ(picture.at(205, 310), kRgbBlue);

    // A write that outruns its window wraps to the window's start; 0x3C goes on where the
    // last write stopped, a pixel split between two selections included.
    tft.window(0, 0, 2, 2);
    tft.command(0x2C, {0x07, 0xE0, 0x07, 0xE0, 0x07, 0xE0, 0x07, 0xE0, 0xFF, 0xFF});
    EXPECT_EQ(screen.pixel(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(screen.pixel(1, 0), (Rgb{0, 255, 0}));
    tft.command(0x3C, {0xF8});
    tft.data({0x00});
    EXPECT_EQ(screen.pixel(1, 0), kRgbRed);
    EXPECT_EQ(screen.controller().pixelsWritten(), 240u * 320u + 1200 + 800 + 6);
}

// The libraries' four rotations: the drawing area's size, the corner its origin lands on and
// the way its x axis runs across the glass.
TEST_F(TftDisplayTest, EachRotationPutsTheOriginInItsCorner) {
    Circuit circuit(bench, tftCircuit(), "tft.json");
    const TftDisplay& screen = circuit.part<TftDisplay>("tft");
    tft.begin();
    const struct {
        int rotation, width, height;
        int originX, originY, stepX, stepY;  // the glass at (0, 0), and at (5, 0) minus that
    } table[] = {{0, 240, 320, 0, 0, 5, 0},
                 {1, 320, 240, 239, 0, 0, 5},
                 {2, 240, 320, 239, 319, -5, 0},
                 {3, 320, 240, 0, 319, 0, -5}};
    for (const auto& row : table) {
        tft.rotate(0);
        tft.fill(0, 0, 240, 320, 0x0000, true);
        tft.rotate(row.rotation);
        EXPECT_EQ(screen.rotation(), row.rotation);
        EXPECT_EQ(screen.controller().width(), row.width);
        EXPECT_EQ(screen.controller().height(), row.height);
        tft.fill(0, 0, 1, 1, kRed);
        tft.fill(5, 0, 1, 1, kBlue);
        tft.fill(row.width - 1, row.height - 1, 1, 1, kWhite);
        EXPECT_EQ(screen.pixel(row.originX, row.originY), kRgbRed) << row.rotation;
        EXPECT_EQ(screen.pixel(row.originX + row.stepX, row.originY + row.stepY), kRgbBlue)
            << row.rotation;
        EXPECT_EQ(screen.pixel(239 - row.originX, 319 - row.originY), (Rgb{255, 255, 255}))
            << row.rotation;
    }
    // A full rotated window: a 320-wide band along the top of the landscape picture is a
    // 10-wide band down the right of the portrait glass.
    tft.rotate(0);
    tft.fill(0, 0, 240, 320, 0x0000, true);
    tft.rotate(1);
    tft.fill(0, 0, 320, 10, kGreen, true);
    EXPECT_EQ(count(screen, Rgb{0, 255, 0}), 3200u);
    EXPECT_EQ(screen.pixel(230, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(screen.pixel(229, 319), kRgbBlack);
    // MADCTL without MX shows the picture mirrored.
    tft.command(0x36, {0x08});
    EXPECT_EQ(screen.rotation(), -1);
}

// The modes that change what the glass shows, the 18-bit format and the reads on MISO.
TEST_F(TftDisplayTest, ColourOrderInversionIdleSleepAndReadsBack) {
    Circuit circuit(bench, tftCircuit(), "tft.json");
    const TftDisplay& screen = circuit.part<TftDisplay>("tft");
    tft.begin();
    tft.fill(0, 0, 1, 1, 0x8010);  // half red, a little blue
    EXPECT_EQ(screen.pixel(0, 0), (Rgb{134, 0, 134}));
    tft.fill(1, 0, 1, 1, kRed);
    tft.command(0x36, {0x40});  // without BGR the panel's filters take red data as blue
    EXPECT_EQ(screen.pixel(1, 0), kRgbBlue);
    tft.command(0x36, {0x48});
    tft.command(0x21);  // inversion on
    EXPECT_EQ(screen.pixel(1, 0), (Rgb{0, 255, 255}));
    tft.command(0x20);
    tft.command(0x39);  // idle: eight colours, each channel by its top bit
    EXPECT_EQ(screen.pixel(0, 0), (Rgb{255, 0, 255}));
    tft.command(0x38);
    tft.command(0x28);
    EXPECT_EQ(screen.pixel(1, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(screen.state(), "off");
    tft.command(0x29);
    // 18 bits: a byte a colour, six bits at the top of each.
    tft.command(0x3A, {0x66});
    EXPECT_EQ(screen.controller().bitsPerPixel(), 18);
    tft.window(2, 0, 1, 1);
    tft.command(0x2C, {0xFC, 0x80, 0x04});
    EXPECT_EQ(screen.pixel(2, 0), (Rgb{255, 130, 4}));

    EXPECT_EQ(tft.read(0x0A, 1), std::vector<uint8_t>{0x9C});  // awake, normal, on
    EXPECT_EQ(tft.read(0x0B, 1), std::vector<uint8_t>{0x48});
    EXPECT_EQ(tft.read(0x0C, 1), std::vector<uint8_t>{0x66});
    EXPECT_EQ(tft.read(0xD3, 4), (std::vector<uint8_t>{0x00, 0x00, 0x93, 0x41}));
    tft.window(1, 0, 2, 1);
    EXPECT_EQ(tft.read(0x2E, 7), (std::vector<uint8_t>{0x00, 0xFC, 0x00, 0x00, 0xFC, 0x80, 0x04}));
    tft.command(0x10);  // sleep in
    EXPECT_EQ(screen.pixel(1, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(tft.read(0x0A, 1), std::vector<uint8_t>{0x0C});
}

// The part's attributes turn the glass as seen, RST low resets the controller, and vertical
// scrolling shows the memory's rows moved round within the scrolling area.
TEST_F(TftDisplayTest, AttributesResetAndScrolling) {
    Circuit circuit(bench, tftCircuit(R"("swapXY": "1", "flipHorizontal": "1")"), "tft.json");
    const TftDisplay& screen = circuit.part<TftDisplay>("tft");
    tft.begin();
    EXPECT_EQ(screen.width(), 320);
    EXPECT_EQ(screen.height(), 240);
    tft.fill(0, 0, 240, 320, 0x0000, true);
    tft.fill(3, 27, 1, 1, kRed);
    EXPECT_EQ(screen.pixel(319 - 27, 3), kRgbRed);

    tft.fill(0, 0, 240, 1, kBlue, true);            // memory row 0
    tft.command(0x33, {0, 10, 0x01, 0x2C, 0, 10});  // 10 fixed, 300 scrolling, 10 fixed rows
    tft.command(0x37, {0, 20});                     // the scrolling area starts with memory row 20
    EXPECT_EQ(screen.pixel(319, 0), kRgbBlue);      // the top fixed area does not move
    EXPECT_EQ(screen.pixel(319 - 17, 3), kRgbRed);
    EXPECT_EQ(screen.pixel(319 - 27, 3), kRgbBlack);
    tft.command(0x13);  // normal mode ends scrolling
    EXPECT_EQ(screen.pixel(319 - 27, 3), kRgbRed);

    digitalWrite(kRst, LOW);
    EXPECT_TRUE(screen.controller().asleep());
    EXPECT_EQ(screen.controller().madctl(), 0);
    EXPECT_EQ(screen.controller().bitsPerPixel(), 18);
    tft.command(0x11);  // held in reset, it takes nothing
    EXPECT_TRUE(screen.controller().asleep());
    digitalWrite(kRst, HIGH);
    tft.command(0x11);
    EXPECT_FALSE(screen.controller().asleep());
}

// A program that clocks the pins itself (shiftOut on pins of its choice, CS tied to ground)
// reaches the controller as the bus does.
TEST_F(TftDisplayTest, BitsClockedOnThePinsReachTheController) {
    Circuit circuit(
        bench,
        circuitText({R"({ "type": "wokwi-ili9341", "id": "tft" })"},
                    {R"([ "tft:CS", "uno:GND.1", "" ])", R"([ "tft:D/C", "uno:9", "" ])",
                     R"([ "tft:MOSI", "uno:2", "" ])", R"([ "tft:SCK", "uno:3", "" ])"}),
        "tft.json");
    const TftDisplay& screen = circuit.part<TftDisplay>("tft");
    EXPECT_EQ(screen.chipSelect(), -1);
    for (uint8_t p : {uint8_t{2}, uint8_t{3}, kDc}) {
        pinMode(p, OUTPUT);
    }
    const auto send = [](bool data, std::initializer_list<uint8_t> bytes) {
        digitalWrite(kDc, data ? HIGH : LOW);
        for (uint8_t b : bytes) {
            shiftOut(2, 3, MSBFIRST, b);
        }
    };
    send(false, {0x11});
    send(false, {0x29});
    send(false, {0x36});
    send(true, {0x48});
    send(false, {0x3A});
    send(true, {0x55});
    send(false, {0x2A});
    send(true, {0, 100, 0, 101});
    send(false, {0x2B});
    send(true, {0, 50, 0, 50});
    send(false, {0x2C});
    send(true, {0xF8, 0x00, 0x00, 0x1F});
    EXPECT_EQ(screen.pixel(100, 50), kRgbRed);
    EXPECT_EQ(screen.pixel(101, 50), kRgbBlue);
    EXPECT_EQ(screen.controller().pixelsWritten(), 2u);
}

TEST_F(TftDisplayTest, ACsWiredToNothingIsRefused) {
    const std::string text = circuitText({R"({ "type": "wokwi-ili9341", "id": "tft" })"},
                                         {R"([ "tft:D/C", "uno:9", "" ])"});
    try {
        Circuit circuit(bench, text, "tft.json");
        FAIL() << "a CS wired to nothing was taken";
    } catch (const FormatError& e) {
        EXPECT_NE(
            std::string(e.what()).find("tft.json:7:5: tft (wokwi-ili9341): its CS is wired to no"),
            std::string::npos)
            << e.what();
    }
}

// A full frame through the bulk path takes the board time its bytes take on the wire, and the
// trace holds the part's change once the selection ends.
TEST_F(TftDisplayTest, AFullFrameTakesItsTimeOnTheWire) {
    Circuit circuit(bench, tftCircuit(), "tft.json");
    tft.begin();
    const uint64_t t = bench.now();
    tft.fill(0, 0, 240, 320, kBlue, true);
    // 153,600 bytes at 8 MHz, and the few commands and pin writes around them.
    EXPECT_NEAR(static_cast<double>(bench.now() - t), 153600.0, 30.0);
    EXPECT_EQ(count(circuit.part<TftDisplay>("tft"), kRgbBlue), 240u * 320u);
    bool traced = false;
    for (const Entry& e : bench.trace().entries()) {
        traced = traced || (e.kind == Entry::Part && e.time >= t + 153600);
    }
    EXPECT_TRUE(traced);
}

}  // namespace
}  // namespace norv::testbench
