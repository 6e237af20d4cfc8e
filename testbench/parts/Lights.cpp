/*
 * Models lights as sets of Diode, each a pair of terminals whose state is worked out from the nets
 * on demand. The RGB LED and the bar graph keep their diodes from construction, while the
 * 7-segment display builds them as needed from its shared segment pins and the common of the digit
 * asked for. In each part a pin change calls changed(), which packs the whole display into one
 * trace integer, and picture() reads the same diodes afresh for drawing.
 */
#include "parts/Lights.h"

#include <math.h>

#include "circuit/Circuit.h"
#include "pictures/Colours.h"
#include "pictures/Indicators.h"

namespace norv::testbench {

namespace {

const double kForwardVolts = 1.5;

}  // namespace

bool Diode::lit(const Nets& nets) const {
    const Level& a = nets.level(anode);
    const Level& c = nets.level(cathode);
    // A floating end carries no current, so both terminals must be driven before volts or duty
    // count.
    if (!a.driven || !c.driven) {
        return false;
    }
    // PWM is judged by duty when the other end is steady. On the anode any duty above 0 lights the
    // LED; on the cathode the LED conducts while the pin is low, so only a duty of 255 keeps it
    // dark. Other cases fall through to the voltage difference.
    if (a.duty >= 0 && c.low()) {
        return a.duty > 0;
    }
    if (c.duty >= 0 && a.high()) {
        return c.duty < 255;
    }
    return a.volts - c.volts >= kForwardVolts;
}

double Diode::brightness(const Nets& nets) const {
    if (!lit(nets)) {
        return 0.0;
    }
    const Level& a = nets.level(anode);
    const Level& c = nets.level(cathode);
    // The same duty means opposite things at the two ends: 64 on the anode gives 64 / 255 = 0.25,
    // on the cathode 191 / 255 = 0.75.
    if (a.duty >= 0) {
        return a.duty / 255.0;
    }
    return c.duty >= 0 ? (255 - c.duty) / 255.0 : 1.0;
}

RgbLed::RgbLed(Circuit& circuit, const PartSpec& def) : Part(circuit, def) {
    const bool anode = def.attrs.choice("common", {"anode", "cathode"}) == "anode";
    const Terminal common = addPin("COM");
    for (const char* name : {"R", "G", "B"}) {
        const Terminal t = addPin(name);
        // Only the direction of the diode depends on the common type, so the rest of the class
        // needs no such case. The push order makes the index the channel number.
        diodes_.push_back(anode ? Diode{common, t} : Diode{t, common});
        nets().listen(t, [this] { changed(); });
    }
    nets().listen(common, [this] { changed(); });
}

void RgbLed::changed() {
    int32_t v = 0;
    for (int c = 0; c < 3; ++c) {
        // Packs the channels as 0xRRGGBB: full red with green at duty 128 traces as 0xFF8000.
        v = v << 8 | static_cast<int32_t>(lround(channel(c) * 255));
    }
    trace(v);
}

std::string RgbLed::state() const {
    return "red " + std::to_string(lround(channel(0) * 255)) + ", green " +
           std::to_string(lround(channel(1) * 255)) + ", blue " +
           std::to_string(lround(channel(2) * 255));
}

LedBarGraph::LedBarGraph(Circuit& circuit, const PartSpec& def) : Part(circuit, def) {
    // The schemes run from LED 1: green, yellow, red (GYR); cyan, blue, yellow, red (BCYR).
    const std::string colour = def.attrs.text("color", "red");
    const char* const kGyr[] = {"green",  "green",  "green",  "green", "green",
                                "yellow", "yellow", "yellow", "red",   "red"};
    const char* const kBcyr[] = {"cyan", "cyan",   "blue",   "blue", "blue",
                                 "blue", "yellow", "yellow", "red",  "red"};
    for (int n = 0; n < 10; ++n) {
        // Text that names neither scheme is taken as a single colour for all ten LEDs.
        colours_.push_back(lightColour(colour == "GYR"    ? kGyr[n]
                                       : colour == "BCYR" ? kBcyr[n]
                                                          : colour));
    }
    for (int n = 1; n <= 10; ++n) {
        diodes_.push_back(Diode{addPin("A" + std::to_string(n)), addPin("C" + std::to_string(n))});
        nets().listen(diodes_.back().anode, [this] { changed(); });
        nets().listen(diodes_.back().cathode, [this] { changed(); });
    }
}

unsigned LedBarGraph::pattern() const {
    unsigned p = 0;
    for (int n = 1; n <= 10; ++n) {
        // LEDs 1 and 3 alone give binary 101, which is 5.
        p |= lit(n) ? 1u << (n - 1) : 0u;
    }
    return p;
}

void LedBarGraph::changed() {
    trace(static_cast<int32_t>(pattern()));
}

std::string LedBarGraph::state() const {
    std::string s;
    for (int n = 1; n <= 10; ++n) {
        s += lit(n) ? '#' : '.';
    }
    return s;
}

SevenSegment::SevenSegment(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      anode_(def.attrs.choice("common", {"anode", "cathode"}) == "anode"),
      colour_(lightColour(def.attrs.text("color", "red"))),
      colon_(def.attrs.flag("colon")) {
    // The order here fixes the bit numbers that segments() returns, and character() depends on
    // them.
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "DP"}) {
        segmentPins_.push_back(addPin(name));
    }
    addPin("CLN");
    const int count = static_cast<int>(def.attrs.number("digits", 1, 1, 4));
    // A single digit names its common pin COM, several use DIG1 upwards. Either way the length of
    // commons_ is the digit count that digits() reports.
    if (count == 1) {
        commons_.push_back(addPin("COM"));
    } else {
        for (int d = 1; d <= count; ++d) {
            commons_.push_back(addPin("DIG" + std::to_string(d)));
        }
    }
    for (Terminal t : segmentPins_) {
        nets().listen(t, [this] { changed(); });
    }
    for (Terminal t : commons_) {
        nets().listen(t, [this] { changed(); });
    }
}

uint8_t SevenSegment::segments(int digit) const {
    uint8_t bits = 0;
    // Segment pins are shared by the digits, so a digit shows them only while its own common is
    // active. On a multiplexed display the digits not selected at this moment read as 0.
    for (size_t s = 0; s < segmentPins_.size(); ++s) {
        const Diode d = anode_ ? Diode{commons_[digit], segmentPins_[s]}
                               : Diode{segmentPins_[s], commons_[digit]};
        bits = static_cast<uint8_t>(bits | (d.lit(nets()) ? 1u << s : 0u));
    }
    return bits;
}

std::string SevenSegment::character(int digit) const {
    static const struct {
        uint8_t bits;
        char c;
    } kGlyphs[] = {{0x3F, '0'}, {0x06, '1'}, {0x5B, '2'}, {0x4F, '3'}, {0x66, '4'}, {0x6D, '5'},
                   {0x7D, '6'}, {0x07, '7'}, {0x7F, '8'}, {0x6F, '9'}, {0x77, 'A'}, {0x7C, 'b'},
                   {0x39, 'C'}, {0x5E, 'd'}, {0x79, 'E'}, {0x71, 'F'}, {0x40, '-'}, {0x00, ' '}};
    const uint8_t bits = segments(digit);
    std::string out = "?";
    // The decimal point is masked off for the lookup and added back at the end: 0xDB matches 0x5B
    // and returns "2.". A pattern outside the table leaves the question mark.
    for (const auto& g : kGlyphs) {
        if (g.bits == (bits & 0x7F)) {
            out = std::string(1, g.c);
        }
    }
    return (bits & 0x80) != 0 ? out + "." : out;
}

std::string SevenSegment::text() const {
    std::string s;
    for (int d = 0; d < digits(); ++d) {
        s += character(d);
    }
    return s;
}

void SevenSegment::changed() {
    int32_t v = 0;
    for (int d = 0; d < digits(); ++d) {
        // One byte for each digit, the first digit highest: "12" on two digits traces as 0x065B.
        v = v << 8 | segments(d);
    }
    trace(v);
}

Image RgbLed::picture() const {
    const double r = channel(0);
    const double g = channel(1);
    const double b = channel(2);
    const double most = std::max({r, g, b});
    // With all channels dark there is no hue to scale, and the division by most below would be by
    // zero, so a grey lens at brightness 0 is drawn.
    if (most <= 0) {
        return renderLeds({{{0xf0, 0xf0, 0xf0}, 0}});
    }
    // The hue of the mix at full strength, as bright as its strongest channel.
    const auto level = [most](double c) { return static_cast<uint8_t>(lround(255 * c / most)); };
    // Hue and brightness are passed separately: red 0.5 with green 0.25 becomes the colour (255,
    // 128, 0) at brightness 0.5, so dimming does not darken the hue twice.
    return renderLeds({{{level(r), level(g), level(b)}, most}});
}

Image LedBarGraph::picture() const {
    std::vector<Light> lights;
    for (int n = 1; n <= 10; ++n) {
        lights.push_back({colours_[static_cast<size_t>(n - 1)], brightness(n)});
    }
    return renderLeds(lights);
}

Image SevenSegment::picture() const {
    // Takes one reading of the nets for each digit, so a multiplexed display is drawn as it stands
    // at this instant.
    std::vector<uint8_t> lit(static_cast<size_t>(digits()));
    for (size_t d = 0; d < lit.size(); ++d) {
        lit[d] = segments(static_cast<int>(d));
    }
    return renderSevenSegment(lit, colour_, colon_);
}

}  // namespace norv::testbench
