// A picture as the bench draws it: 8-bit RGB pixels, row by row, written and read as PNG, and
// compared pixel by pixel so that a test can hold a display against the picture it expects.
#ifndef NORV_TESTBENCH_PICTURES_IMAGE_H
#define NORV_TESTBENCH_PICTURES_IMAGE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace norv::testbench {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

class Image {
  public:
    Image() = default;
    Image(int width, int height, Rgb fill = {0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }

    // Outside the picture, a read gives black and a write does nothing, so that drawing code
    // need not clip.
    Rgb at(int x, int y) const;
    void set(int x, int y, Rgb c);
    void fill(int x, int y, int w, int h, Rgb c);
    // Copies `other` with its top left corner at (x, y), clipped.
    void paste(const Image& other, int x, int y);

    const std::vector<Rgb>& pixels() const { return pixels_; }
    bool operator==(const Image& o) const {
        return width_ == o.width_ && height_ == o.height_ && pixels_ == o.pixels_;
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_;
};

// PNG through libpng. Writing gives the same bytes for the same picture. Both return false, and
// say why in `error` when it is given, on a file that cannot be written or read, or that is
// not a PNG.
bool writePng(const Image& image, const std::string& path, std::string* error = nullptr);
// The PNG as bytes, for pages that carry their pictures inside them; `fast` compresses for
// speed over size (the same bytes each time all the same), as a page of many pictures wants.
std::string encodePng(const Image& image, bool fast = false);
bool readPng(const std::string& path, Image& image, std::string* error = nullptr);

// Pixels that differ between two pictures by more than `tolerance` in any channel; every pixel
// counts as different when the sizes differ.
size_t countDifferences(const Image& a, const Image& b, int tolerance = 0);
// A picture of where two pictures differ: `a` dimmed, the differing pixels in red.
Image differenceImage(const Image& a, const Image& b, int tolerance = 0);

// Holds `actual` against the PNG at `expectedPath`. On a mismatch (or a missing or unreadable
// expected picture) writes `<expected>.actual.png` and `<expected>.diff.png` beside it and
// returns false with the number of differing pixels and the pictures' paths in `message`.
bool compareWithPng(const Image& actual, const std::string& expectedPath, std::string& message,
                    int tolerance = 0);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PICTURES_IMAGE_H
