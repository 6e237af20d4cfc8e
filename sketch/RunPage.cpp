#include "RunPage.h"

#include <stdio.h>

#include <filesystem>

#include "Circuits.h"
#include "Script.h"
#include "devices/CharacterLcd.h"
#include "page/Displays.h"
#include "page/Page.h"
#include "pictures/LcdPicture.h"

namespace norv {
namespace sketch {

bool writeRunPage(const testbench::Trace& trace, const Options& options, const char* program,
                  uint64_t end, const std::vector<PageLcd>& more, std::string& error) {
    testbench::PageOptions page;
    page.title = std::filesystem::path(program).filename().string();
    page.end = end;
    // The LCDs are replayed from what the trace holds of their bus, so the page needs nothing
    // of the sketch's process, which may have ended any way at all.
    for (const Input& d : options.inputs) {
        if (d.kind == Input::I2cDevice && (d.model == "lcd" || d.model == "lcd20x4")) {
            const bool big = d.model == "lcd20x4";
            auto pictures =
                testbench::lcdBackpackPictures(trace, d.pin, big ? 20 : 16, big ? 4 : 2);
            page.pictures.insert(page.pictures.end(), pictures.begin(), pictures.end());
        }
    }
    // The circuit's displays, whatever drives them, come from the circuit built again with the
    // trace played into it. Should that fail, its LCDs on I2C still come from their bus.
    std::string why;
    if (!options.circuit.empty() && !circuitPictures(trace, options, end, page.pictures, why)) {
        fprintf(stderr, "%s: the page shows only the circuit's I2C LCDs over time: %s\n", program,
                why.c_str());
        for (const PageLcd& d : more) {
            auto pictures = testbench::lcdBackpackPictures(trace, d.address, d.columns, d.rows);
            page.pictures.insert(page.pictures.end(), pictures.begin(), pictures.end());
        }
    }
    return testbench::writePage(trace, options.html, page, &error);
}

bool writeScreenshots(const std::string& folder, const std::vector<RunDisplay>& displays,
                      std::string& error) {
    for (const RunDisplay& d : displays) {
        char name[16];
        snprintf(name, sizeof name, "lcd-0x%02X.png", d.address);
        testbench::LcdLook look;
        look.backlight = d.lcd->backlight();
        if (!testbench::writePng(testbench::renderLcd(d.lcd->lcd(), look), folder + "/" + name,
                                 &error)) {
            return false;
        }
    }
    return circuitScreenshots(folder, error);
}

}  // namespace sketch
}  // namespace norv
