/*
 * Keeps pictures as rows of RGB pixels, converts them to and from PNG with libpng's simplified
 * API, and compares them. compareWithPng ties the parts together: it reads the expected PNG,
 * counts the differing pixels, and on a mismatch writes the actual picture and, if there was one
 * to compare with, a difference picture. Failures come back as false or an empty string, with the
 * reason in an optional error string.
 */
#include "pictures/Image.h"

#include <png.h>
#include <stdlib.h>

#include <algorithm>

namespace norv::testbench {

// Negative sizes become 0. The pixel count uses the clamped members, so width_ and height_ must
// stay declared before pixels_.
Image::Image(int width, int height, Rgb fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

Rgb Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return {0, 0, 0};
    }
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Image::set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = c;
}

// Clips the rectangle once and then writes pixels directly, without set's check for each. A
// rectangle wholly outside, or with a negative size, leaves the loops nothing to do.
void Image::fill(int x, int y, int w, int h, Rgb c) {
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width_);
    const int y1 = std::min(y + h, height_);
    for (int j = y0; j < y1; ++j) {
        for (int i = x0; i < x1; ++i) {
            pixels_[static_cast<size_t>(j) * static_cast<size_t>(width_) + static_cast<size_t>(i)] =
                c;
        }
    }
}

void Image::paste(const Image& other, int x, int y) {
    for (int j = 0; j < other.height(); ++j) {
        for (int i = 0; i < other.width(); ++i) {
            set(x + i, y + j, other.at(i, j));
        }
    }
}

namespace {

// Describes the picture to libpng for both writers. The zeroed struct matters: libpng expects its
// internal pointer to be null and the flags clear before a write starts.
png_image header(const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = PNG_FORMAT_RGB;
    return png;
}

// Rgb is three bytes with no padding, so the pixels are the buffer libpng wants as they are.
static_assert(sizeof(Rgb) == 3, "pixels are packed RGB");

void say(std::string* error, const std::string& what) {
    if (error != nullptr) {
        *error = what;
    }
}

}  // namespace

bool writePng(const Image& image, const std::string& path, std::string* error) {
    if (image.empty()) {
        say(error, path + ": an empty picture has no PNG");
        return false;
    }
    png_image png = header(image);
    // The zeros ask for no conversion to 8 bits and a row stride worked out from the width, which
    // fits because the rows are stored without padding. The null is the colour map, which RGB does
    // not use.
    if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels().data(), 0, nullptr) == 0) {
        say(error, path + ": " + png.message);
        png_image_free(&png);
        return false;
    }
    return true;
}

std::string encodePng(const Image& image, bool fast) {
    if (image.empty()) {
        return {};
    }
    png_image png = header(image);
    if (fast) {
        png.flags |= PNG_IMAGE_FLAG_FAST;
    }
    // Room for the largest PNG the picture can make, so that it is compressed once.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    std::string bytes(size, '\0');
    // `size` goes in as the room in the buffer and comes back as the bytes used, so the string is
    // cut to it afterwards; without that the PNG would trail zero bytes.
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels().data(), 0,
                                  nullptr) == 0) {
        png_image_free(&png);
        return {};
    }
    bytes.resize(size);
    return bytes;
}

bool readPng(const std::string& path, Image& image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        say(error, path + ": " + png.message);
        png_image_free(&png);
        return false;
    }
    // Set after the header is read, since reading it fills in the file's own format. libpng then
    // converts grey, palette or 16-bit files to 8-bit RGB.
    png.format = PNG_FORMAT_RGB;
    // A picture larger than any display (or a header that lies) is refused before allocating.
    if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
        say(error, path + ": the picture's size is out of range");
        png_image_free(&png);
        return false;
    }
    Image read(static_cast<int>(png.width), static_cast<int>(png.height));
    // Starts as zeros, that is black. With no background colour given, libpng blends transparent
    // pixels onto what the buffer already holds, so they come out over black.
    std::vector<Rgb> pixels(read.pixels().size());
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
        say(error, path + ": " + png.message);
        png_image_free(&png);
        return false;
    }
    for (int y = 0; y < read.height(); ++y) {
        for (int x = 0; x < read.width(); ++x) {
            read.set(x, y, pixels[static_cast<size_t>(y) * png.width + static_cast<size_t>(x)]);
        }
    }
    // The caller's picture is replaced only here, after the whole file has been decoded; on each
    // failure above it keeps its old contents.
    image = std::move(read);
    return true;
}

namespace {

// The channels are promoted to int, so the differences can be negative before abs. A difference
// equal to the tolerance still passes: with tolerance 2, 100 matches 102 but not 103.
bool differs(Rgb a, Rgb b, int tolerance) {
    return abs(a.r - b.r) > tolerance || abs(a.g - b.g) > tolerance || abs(a.b - b.b) > tolerance;
}

}  // namespace

size_t countDifferences(const Image& a, const Image& b, int tolerance) {
    // Pixels cannot be paired when the sizes differ, so the larger picture's count is returned:
    // 10x10 against 10x5 gives 100.
    if (a.width() != b.width() || a.height() != b.height()) {
        return std::max(a.pixels().size(), b.pixels().size());
    }
    size_t n = 0;
    for (size_t i = 0; i < a.pixels().size(); ++i) {
        n += differs(a.pixels()[i], b.pixels()[i], tolerance) ? 1 : 0;
    }
    return n;
}

Image differenceImage(const Image& a, const Image& b, int tolerance) {
    const int w = std::max(a.width(), b.width());
    const int h = std::max(a.height(), b.height());
    Image out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Tested apart from the colours because at() gives black outside a picture: a black
            // pixel that only one picture has would otherwise pass as equal.
            const bool inBoth = x < a.width() && y < a.height() && x < b.width() && y < b.height();
            const Rgb p = a.at(x, y);
            if (!inBoth || differs(p, b.at(x, y), tolerance)) {
                out.set(x, y, {255, 0, 0});
            } else {
                // Dividing the sum by 12 gives a quarter of the average brightness, so white
                // becomes 63 and the red stands out.
                const int grey = (p.r + p.g + p.b) / 12;
                const auto g = static_cast<uint8_t>(grey);
                out.set(x, y, {g, g, g});
            }
        }
    }
    return out;
}

namespace {

// Swaps a final ".png" for the new ending: "lcd.png" becomes "lcd.actual.png". A name without that
// ending, or one that is just ".png", is kept whole and the ending added.
std::string besideExpected(const std::string& expected, const char* what) {
    std::string stem = expected;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0) {
        stem.resize(stem.size() - 4);
    }
    return stem + what;
}

}  // namespace

bool compareWithPng(const Image& actual, const std::string& expectedPath, std::string& message,
                    int tolerance) {
    Image expected;
    std::string error;
    // Without a readable expected picture the actual one is still written, but there is nothing to
    // make a difference picture from.
    const bool have = readPng(expectedPath, expected, &error);
    if (have) {
        const size_t n = countDifferences(actual, expected, tolerance);
        if (n == 0) {
            message.clear();
            return true;
        }
        message = std::to_string(n) + " of " + std::to_string(actual.pixels().size()) +
                  " pixels differ from " + expectedPath;
        if (actual.width() != expected.width() || actual.height() != expected.height()) {
            message += " (" + std::to_string(actual.width()) + "x" +
                       std::to_string(actual.height()) + " against " +
                       std::to_string(expected.width()) + "x" + std::to_string(expected.height()) +
                       ")";
        }
    } else {
        message = "no expected picture: " + error;
    }
    const std::string actualPath = besideExpected(expectedPath, ".actual.png");
    message += "; the picture is in " + actualPath;
    writePng(actual, actualPath);
    if (have) {
        const std::string diffPath = besideExpected(expectedPath, ".diff.png");
        writePng(differenceImage(actual, expected, tolerance), diffPath);
        message += ", the difference in " + diffPath;
    }
    return false;
}

}  // namespace norv::testbench
