// The runner's input files (a script, serial input): read whole before the run, or refused with
// the reason a person can act on.
#ifndef NORV_SKETCH_INPUT_FILE_H
#define NORV_SKETCH_INPUT_FILE_H

#include <string>

namespace norv {
namespace sketch {

// Reads the whole of `path` (a file, or anything that reads to an end, such as a pipe) into
// `bytes`. False for a folder or what cannot be opened or read, with `why` saying which and
// naming the path.
bool readInputFile(const std::string& path, std::string& bytes, std::string& why);

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_INPUT_FILE_H
