/*
 * Chooses the folder for a failed test's output and fills it. The bus is scanned for LCD
 * backpacks; each gives its replayed pictures to the page and a PNG of its present state, and the
 * page is written last, once it has them all.
 */
#include "page/FailurePictures.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>

#include "devices/CharacterLcd.h"
#include "page/Displays.h"
#include "page/Page.h"
#include "pictures/LcdPicture.h"

namespace norv::testbench {

std::string picturesFolder(const std::string& xml_output) {
    const char* env = getenv("NORV_TEST_PICTURES");
    // A variable that is set but empty counts as unset.
    if (env != nullptr && *env != '\0') {
        return env;
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (xml_output.rfind("xml:", 0) != 0) {
        return {};
    }
    const std::string path = xml_output.substr(4);
    // "xml:DIR/" names a folder, "xml:FILE" a file in one.
    if (path.empty() || path.back() == '/') {
        return path.empty() ? "." : path;
    }
    // "xml:out/a.xml" gives "out"; "xml:a.xml" has no parent and gives ".", the working directory.
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

std::vector<std::string> writeFailurePictures(const Bench& bench, const std::string& folder,
                                              const std::string& test) {
    std::vector<std::string> written;
    std::error_code ignored;
    // The error code overload reports a failure without throwing; whether each file could be
    // written decides what is listed.
    std::filesystem::create_directories(folder, ignored);
    PageOptions page;
    page.title = test;
    page.end = bench.now();
    for (int address = 0; address < 128; ++address) {
        const auto* lcd =
            dynamic_cast<const LcdBackpack*>(bench.attachedI2c(static_cast<uint8_t>(address)));
        // The cast gives null both for an address without a device and for a device of another
        // type.
        if (lcd == nullptr) {
            continue;
        }
        auto pictures = lcdBackpackPictures(bench.trace(), static_cast<uint8_t>(address),
                                            lcd->lcd().columns(), lcd->lcd().rows());
        page.pictures.insert(page.pictures.end(), pictures.begin(), pictures.end());
        char name[24];
        snprintf(name, sizeof name, ".lcd-0x%02X.png", address);
        LcdLook look;
        look.backlight = lcd->backlight();
        std::string path = folder;
        path += "/";
        path += test;
        path += name;
        if (writePng(renderLcd(lcd->lcd(), look), path)) {
            written.push_back(path);
        }
    }
    const std::string path = folder + "/" + test + ".html";
    if (writePage(bench.trace(), path, page)) {
        // The page goes to the front of the list although it is written after the PNGs.
        written.insert(written.begin(), path);
    }
    return written;
}

}  // namespace norv::testbench
