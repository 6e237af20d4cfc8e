// trace2html TRACE.csv PAGE.html [TITLE]: a page of a trace the runner or a test wrote as CSV.
#include <stdio.h>

#include <fstream>
#include <string>

#include "Export.h"
#include "page/Page.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: trace2html TRACE.csv PAGE.html [TITLE]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "trace2html: %s: cannot be read\n", argv[1]);
        return 2;
    }
    norv::testbench::Trace trace(0);
    std::string error;
    if (!norv::testbench::readCsv(in, trace, &error)) {
        fprintf(stderr, "trace2html: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    norv::testbench::PageOptions options;
    options.title = argc == 4 ? argv[3] : argv[1];
    if (!norv::testbench::writePage(trace, argv[2], options, &error)) {
        fprintf(stderr, "trace2html: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
