// Fuzzes the .ino converter with any text: the unit must begin with the board header and the
// sketch's first #line, every byte of the sketch must reach the unit in its order, and every
// prototype must end in a declaration with its ';'.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Ino.h"

namespace {

[[noreturn]] void fail(const char* what, size_t at) {
    fprintf(stderr, "%s (at %zu)\n", what, at);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string unit = norv::sketch::toCpp({{"s.ino", text}});
    const std::string head = "#include <Arduino.h>\n#line 1 \"s.ino\"\n";
    if (unit.compare(0, head.size(), head) != 0) {
        fail("the unit does not begin with the board header", 0);
    }
    size_t at = head.size();
    const size_t bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (size_t k = bom; k < text.size(); ++k) {
        at = unit.find(text[k], at);
        if (at == std::string::npos) {
            fail("a byte of the sketch is missing from the unit", k);
        }
        ++at;
    }
    for (const std::string& block : norv::sketch::prototypes(text)) {
        const std::string declaration = block.substr(0, block.find("\n#endif"));
        const size_t line = declaration.rfind('\n');
        const std::string last =
            line == std::string::npos ? declaration : declaration.substr(line + 1);
        if (last.empty() || last.back() != ';') {
            fail("a prototype is not a declaration", 0);
        }
    }
    return 0;
}
