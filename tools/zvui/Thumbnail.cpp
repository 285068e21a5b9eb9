/*
 * Turns a thumbnail's raw RGBA rows into PNG bytes in memory, and those into a base64 data URI.
 * thumbnailDataURI runs encodePNG, which checks the buffer and builds the row pointers before
 * libpng starts, then base64Encode. Failure travels as an empty result: no PNG bytes, hence an
 * empty string.
 */
#include "Thumbnail.h"

#include <png.h>

#include <csetjmp>

namespace zvui {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing to flush: appendBytes has already put the bytes in the vector.
void flushNothing(png_structp) {}

// Runs libpng's writer; kept free of C++ objects with destructors because of longjmp.
bool writePNG(const Thumbnail& thumbnail, std::vector<png_bytep>& rows, std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error by jumping back here, so this must precede the calls below that can
    // fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, thumbnail.width, thumbnail.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::vector<uint8_t> encodePNG(const Thumbnail& thumbnail) {
    std::vector<uint8_t> out;
    // The row pointers below rely on this exact size: 2 × 3 pixels need 24 bytes. Widening to
    // size_t comes before multiplying, so the product isn't cut to 32 bits.
    if (thumbnail.width == 0 || thumbnail.height == 0 ||
        thumbnail.rgba.size() != size_t{thumbnail.width} * thumbnail.height * 4) {
        return out;
    }
    std::vector<png_bytep> rows(thumbnail.height);
    for (uint32_t y = 0; y < thumbnail.height; ++y) {
        rows[y] = const_cast<png_bytep>(thumbnail.rgba.data() + size_t{y} * thumbnail.width * 4);
    }
    // A failed write may already have appended part of the file, so it is dropped.
    if (!writePNG(thumbnail, rows, out)) out.clear();
    return out;
}

std::string base64Encode(const std::vector<uint8_t>& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v =
            (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing low bytes count as zero: the single byte 0x4D gives the indexes 19 and 16,
        // so "TQ==".
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string thumbnailDataURI(const Thumbnail& thumbnail) {
    const std::vector<uint8_t> png = encodePNG(thumbnail);
    if (png.empty()) return {};
    return "data:image/png;base64," + base64Encode(png);
}

} // namespace zvui
