// Colours by the names circuit files give parts ("red", "green", "blue", "#ff8800"...).
#ifndef NORV_TESTBENCH_PICTURES_COLOURS_H
#define NORV_TESTBENCH_PICTURES_COLOURS_H

#include <string>

#include "pictures/Image.h"

namespace norv::testbench {

// A light's colour by name, or "#rgb" / "#rrggbb"; false, and `out` unchanged, for anything
// else.
bool colourByName(const std::string& name, Rgb& out);
// As colourByName, with red (the parts' default) for a name it does not know.
Rgb lightColour(const std::string& name);
// `a` toward `b` by `part` (0 gives a, 1 gives b).
Rgb blend(Rgb a, Rgb b, double part);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PICTURES_COLOURS_H
