// The build's sketch converter: ino2cpp OUTPUT SKETCH.ino [MORE.ino...] (or .pde) writes the C++
// unit of the sketch files, joined in the given order.
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Ino.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s OUTPUT SKETCH.ino [MORE.ino...] (or .pde)\n",
                argc > 0 ? argv[0] : "ino2cpp");
        return 2;
    }
    std::vector<norv::sketch::Source> files;
    for (int k = 2; k < argc; ++k) {
        std::ifstream in(argv[k], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            fprintf(stderr, "ino2cpp: cannot read %s\n", argv[k]);
            return 1;
        }
        files.push_back({argv[k], text.str()});
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << norv::sketch::toCpp(files);
    out.close();
    if (!out) {
        fprintf(stderr, "ino2cpp: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
