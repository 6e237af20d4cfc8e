// The runner's pictures: the run as one page (--html), with the pictures of its --i2c LCDs as
// they changed, and each display's and light's picture at the end (--screenshots).
#ifndef NORV_SKETCH_RUNPAGE_H
#define NORV_SKETCH_RUNPAGE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "Options.h"
#include "Trace.h"

namespace norv {
namespace testbench {
class LcdBackpack;
}  // namespace testbench
namespace sketch {

// An LCD backpack on the bus whose pictures the page replays: where and how large.
struct PageLcd {
    uint8_t address;
    uint8_t columns;
    uint8_t rows;
};

// Writes options.html from the trace, the board time at the end giving the axis its length,
// with the pictures of the --i2c LCDs and of the circuit's displays over the run (replayed on a
// bench of their own: no bench may be installed), or of `more` (the circuit's I2C LCDs) when the
// circuit cannot be built again; false, with the reason, when the file cannot be written.
bool writeRunPage(const testbench::Trace& trace, const Options& options, const char* program,
                  uint64_t end, const std::vector<PageLcd>& more, std::string& error);

// A display of the run's own (an --i2c LCD), by its address.
struct RunDisplay {
    uint8_t address;
    const testbench::LcdBackpack* lcd;
};

// Writes a picture of each display into `folder` (lcd-0x27.png), and of each circuit part
// that has one (<id>.png); false, with the reason, on the first that cannot be written.
bool writeScreenshots(const std::string& folder, const std::vector<RunDisplay>& displays,
                      std::string& error);

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_RUNPAGE_H
