// trace2html [--lcd ADDRESS[=COLUMNSxROWS]]... TRACE.csv PAGE.html [TITLE]: the page of a trace
// the runner or a test wrote as CSV, with the pictures of the LCD backpacks at those addresses.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "Export.h"
#include "page/Displays.h"
#include "page/Page.h"

namespace {

struct Lcd {
    uint8_t address;
    int columns;
    int rows;
};

// "0x27", "0x27=20x4": an I2C address up to 0x7F and a size of 16x2 or 20x4.
bool parseLcd(const char* text, Lcd& lcd) {
    // Base 0 lets the prefix choose the notation: "0x27", "39" and "047" all give the same
    // address.
    char* end = nullptr;
    const unsigned long address = strtoul(text, &end, 0);
    // An unmoved `end` means no number was found. The range is checked on the wide value, before
    // the cast to uint8_t could wrap 0x127 into 0x27.
    if (end == text || address > 0x7F) {
        return false;
    }
    lcd = {static_cast<uint8_t>(address), 16, 2};
    if (*end == '\0') {
        return true;
    }
    // The rest of the text must match in full, so "0x27=20x4x" is refused. `lcd` may already be
    // written when the result is false.
    if (strcmp(end, "=16x2") == 0) {
        return true;
    }
    if (strcmp(end, "=20x4") == 0) {
        lcd.columns = 20;
        lcd.rows = 4;
        return true;
    }
    return false;
}

// Returns the exit status so that callers can return it directly: 2 for bad arguments or an
// unreadable trace, against 1 when the page cannot be written.
int usage() {
    fprintf(stderr,
            "usage: trace2html [--lcd ADDRESS[=16x2|=20x4]]... TRACE.csv PAGE.html [TITLE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Lcd> lcds;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--lcd") == 0) {
            Lcd lcd{};
            // The bound is tested first, because after a final "--lcd" the next argument is the
            // null pointer that ends argv.
            if (i + 1 >= argc || !parseLcd(argv[i + 1], lcd)) {
                fprintf(stderr,
                        "trace2html: --lcd takes an I2C address such as 0x27, or 0x27=20x4\n");
                return usage();
            }
            lcds.push_back(lcd);
            // Steps over the address just taken. The options may stand before, between or after
            // the file names.
            ++i;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.size() < 2 || args.size() > 3) {
        return usage();
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        fprintf(stderr, "trace2html: %s: cannot be read\n", args[0]);
        return 2;
    }
    norv::testbench::Trace trace(0);
    std::string error;
    if (!norv::testbench::readCsv(in, trace, &error)) {
        fprintf(stderr, "trace2html: %s: %s\n", args[0], error.c_str());
        return 2;
    }
    norv::testbench::PageOptions options;
    options.title = args.size() == 3 ? args[2] : args[0];
    for (const Lcd& lcd : lcds) {
        auto pictures =
            norv::testbench::lcdBackpackPictures(trace, lcd.address, lcd.columns, lcd.rows);
        // Appended display by display in command-line order, with no sorting by time across
        // displays.
        options.pictures.insert(options.pictures.end(), pictures.begin(), pictures.end());
    }
    if (!norv::testbench::writePage(trace, args[1], options, &error)) {
        fprintf(stderr, "trace2html: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
