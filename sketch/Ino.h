// Turns sketch files (.ino) into one C++ unit, as the board's tools do: the board header first,
// then the sketch text unchanged, with a prototype for each function the sketch defines inserted
// near its top (before its first statement, or before its first function definition where a
// prototype needs what the sketch declares in between), and #line directives that keep
// diagnostics on the sketch.
#ifndef NORV_SKETCH_INO_H
#define NORV_SKETCH_INO_H

#include <string>
#include <vector>

namespace norv {
namespace sketch {

// One sketch file: the path that #line names, and its text.
struct Source {
    std::string path;
    std::string text;
};

// The prototypes a sketch text gets, one per line, in the order of the definitions; functions
// defined inside a preprocessor conditional carry its directives.
std::vector<std::string> prototypes(const std::string& text);

// The C++ unit for the files joined in the given order (the first one holds setup and loop).
std::string toCpp(const std::vector<Source>& files);

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_INO_H
