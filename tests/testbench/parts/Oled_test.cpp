// The OLED as the common graphics library drives it over Wire: its start-up commands, then the
// whole frame buffer in horizontal addressing, 31 data bytes a transfer; and page addressing as
// the smaller text libraries use it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"
#include "Wire.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "parts/Oled.h"

namespace norv::testbench {
namespace {

using OledTest = BenchTest;

void commands(uint8_t address, const std::vector<uint8_t>& bytes) {
    Wire.beginTransmission(address);
    Wire.write(static_cast<uint8_t>(0x00));
    for (uint8_t b : bytes) {
        Wire.write(b);
    }
    Wire.endTransmission();
}

const std::vector<uint8_t> kStartUp = {0xAE, 0xD5, 0x80, 0xA8, 0x3F, 0xD3, 0x00, 0x40, 0x8D,
                                       0x14, 0x20, 0x00, 0xA1, 0xC8, 0xDA, 0x12, 0x81, 0xCF,
                                       0xD9, 0xF1, 0xDB, 0x40, 0xA4, 0xA6, 0x2E, 0xAF};

struct Frame {
    std::array<uint8_t, 1024> buffer{};
    void set(int x, int y) {
        buffer[static_cast<size_t>(y / 8) * 128 + static_cast<size_t>(x)] |= 1u << (y % 8);
    }
    void show(uint8_t address) {
        commands(address, {0x22, 0x00, 0xFF, 0x21, 0x00, 0x7F});
        for (size_t i = 0; i < buffer.size(); i += 31) {
            Wire.beginTransmission(address);
            Wire.write(static_cast<uint8_t>(0x40));
            for (size_t j = i; j < i + 31 && j < buffer.size(); ++j) {
                Wire.write(buffer[j]);
            }
            Wire.endTransmission();
        }
    }
};

std::string oled(const std::string& type, const std::string& attrs) {
    return circuitText(
        {R"({ "type": ")" + type + R"(", "id": "oled", "attrs": { )" + attrs + " } }"}, {});
}

TEST_F(OledTest, TheFrameBufferShowsUprightAfterTheLibrarysStartUp) {
    Circuit circuit(bench, oled("board-ssd1306", ""), "oled.json");
    const Oled& screen = circuit.part<Oled>("oled");
    Wire.begin();
    commands(0x3C, kStartUp);
    EXPECT_TRUE(screen.controller().on());
    EXPECT_EQ(screen.controller().contrast(), 0xCF);
    EXPECT_EQ(screen.lit(), 0u);
    Frame f;
    f.set(0, 0);
    f.set(127, 63);
    for (int x = 20; x < 30; ++x) {
        f.set(x, 10);
    }
    f.show(0x3C);
    EXPECT_EQ(screen.lit(), 12u);
    // Its picture: two pixels a pixel, the lit ones pale on the black glass.
    const Image picture = screen.picture();
    EXPECT_EQ(picture.width(), 256);
    EXPECT_EQ(picture.at(40, 20), picture.at(0, 0));
    EXPECT_EQ(picture.at(41, 21), picture.at(0, 0));
    EXPECT_FALSE(picture.at(40, 22) == picture.at(0, 0));
    EXPECT_TRUE(screen.pixel(0, 0));
    EXPECT_TRUE(screen.pixel(127, 63));
    EXPECT_EQ(screen.pixels(18, 9, 14, 3), "..............\n..##########..\n..............\n");
    EXPECT_EQ(screen.controller().dataBytes(), 1024u);

    commands(0x3C, {0xA7});  // inverse
    EXPECT_EQ(screen.lit(), 128u * 64u - 12u);
    commands(0x3C, {0xA6, 0xA5});  // entire display on
    EXPECT_EQ(screen.lit(), 128u * 64u);
    commands(0x3C, {0xA4, 0xAE});
    EXPECT_EQ(screen.lit(), 0u);
    EXPECT_EQ(screen.state(), "off");
    commands(0x3C, {0xAF});
    // Without the remap and the reversed scan the glass shows the memory turned half round.
    commands(0x3C, {0xA0, 0xC0});
    EXPECT_TRUE(screen.pixel(127, 63));
    EXPECT_TRUE(screen.pixel(0, 0));
    EXPECT_TRUE(screen.pixel(127 - 25, 63 - 10));
    EXPECT_FALSE(screen.pixel(25, 10));
}

TEST_F(OledTest, PageAddressingAndSingleCommandsAtTheOtherAddress) {
    Circuit circuit(bench, oled("wokwi-ssd1306", R"("i2cAddress": "0x3d")"), "oled.json");
    const Oled& screen = circuit.part<Oled>("oled");
    Wire.begin();
    Wire.beginTransmission(0x3C);
    EXPECT_EQ(Wire.endTransmission(), 2);
    // Each command after its own control byte with the continuation bit, then data.
    Wire.beginTransmission(0x3D);
    for (uint8_t c : {0xAF, 0xA1, 0xC8, 0xB2, 0x05, 0x10}) {  // page 2, column 5
        Wire.write(static_cast<uint8_t>(0x80));
        Wire.write(c);
    }
    Wire.write(static_cast<uint8_t>(0x40));
    Wire.write(static_cast<uint8_t>(0xFF));
    Wire.write(static_cast<uint8_t>(0x81));
    EXPECT_EQ(Wire.endTransmission(), 0);
    EXPECT_EQ(screen.lit(), 10u);
    EXPECT_EQ(screen.pixels(5, 16, 2, 8), "##\n#.\n#.\n#.\n#.\n#.\n#.\n##\n");
    EXPECT_EQ(screen.controller().column(), 7);
    EXPECT_EQ(screen.controller().page(), 2);
    // Page mode wraps within the page at its end.
    commands(0x3D, {0xB7, 0x0F, 0x17});  // column 127 of page 7
    Wire.beginTransmission(0x3D);
    Wire.write(static_cast<uint8_t>(0x40));
    Wire.write(static_cast<uint8_t>(0x80));
    Wire.write(static_cast<uint8_t>(0x80));
    Wire.endTransmission();
    EXPECT_TRUE(screen.pixel(127, 63));
    EXPECT_TRUE(screen.pixel(0, 63));
}

TEST_F(OledTest, VerticalAddressingFillsAWindowDownThenAcross) {
    Circuit circuit(bench, oled("board-ssd1306", ""), "oled.json");
    const Oled& screen = circuit.part<Oled>("oled");
    Wire.begin();
    commands(0x3C, {0xAF, 0xA1, 0xC8, 0x20, 0x01, 0x21, 10, 11, 0x22, 1, 2});
    Wire.beginTransmission(0x3C);
    Wire.write(static_cast<uint8_t>(0x40));
    for (uint8_t b : {0x01, 0x02, 0x04, 0x08, 0x10}) {  // the fifth wraps to the start
        Wire.write(b);
    }
    Wire.endTransmission();
    EXPECT_TRUE(screen.pixel(10, 12));  // 0x10 over 0x01 at column 10, page 1
    EXPECT_FALSE(screen.pixel(10, 8));
    EXPECT_TRUE(screen.pixel(10, 17));
    EXPECT_TRUE(screen.pixel(11, 10));
    EXPECT_TRUE(screen.pixel(11, 19));
    EXPECT_EQ(screen.lit(), 4u);
}

}  // namespace
}  // namespace norv::testbench
