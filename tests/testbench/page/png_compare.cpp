// png_compare EXPECTED ACTUAL TOLERANCE FRACTION: whether ACTUAL matches EXPECTED, pixels off by
// at most TOLERANCE in a channel, and at most FRACTION of them off by more. On a mismatch the
// actual picture and the difference are written beside ACTUAL.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "pictures/Image.h"

int main(int argc, char** argv) {
    using namespace norv::testbench;
    if (argc != 5) {
        fprintf(stderr, "usage: png_compare EXPECTED ACTUAL TOLERANCE FRACTION\n");
        return 2;
    }
    Image expected;
    Image actual;
    std::string error;
    if (!readPng(argv[2], actual, &error) || !readPng(argv[1], expected, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const int tolerance = atoi(argv[3]);
    const size_t off = countDifferences(actual, expected, tolerance);
    const double fraction = static_cast<double>(off) / static_cast<double>(actual.pixels().size());
    printf("%zu of %zu pixels differ from %s by more than %d\n", off, actual.pixels().size(),
           argv[1], tolerance);
    if (fraction <= atof(argv[4])) {
        return 0;
    }
    const std::string stem = std::string(argv[2]).substr(0, std::string(argv[2]).size() - 4);
    writePng(differenceImage(actual, expected, tolerance), stem + ".diff.png");
    fprintf(stderr, "the difference is in %s.diff.png\n", stem.c_str());
    return 1;
}
