/*
 * Turns a small RGBA picture into a data URI. The picture is first enlarged if it is small, then
 * encoded by libjpeg or libpng into memory, and the bytes become base64 text. Both libraries
 * report errors by longjmp, so the code that calls them sits in two helpers that create no objects
 * with destructors; their callers own the vectors and the buffer. Failure travels upwards as an
 * empty result, and a failed JPEG falls back to PNG.
 */
#include <ZVUIService/Thumbnail.h>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace zvui {
namespace {

// The I/O pointer is the output vector given to png_set_write_fn. libpng calls this many times per
// image, so each call appends.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The bytes are already in the vector after each write, so there is nothing to flush.
void flushNothing(png_structp) {}

// Runs libpng's writer; kept free of C++ objects with destructors because of longjmp.
bool writePNG(const Thumbnail& thumbnail, std::vector<png_bytep>& rows, std::vector<uint8_t>& out) {
    // With null error handlers libpng uses its default one, which jumps to png_jmpbuf; hence the
    // setjmp below must come before any call that can fail that way.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // png and info are set before this point and not changed until the final destroy, so both
    // still hold defined values after a jump.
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

// manager must stay the first member: libjpeg hands back a pointer to it, which jpegErrorExit
// casts to the whole struct to reach jump.
struct JPEGError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// This must not return to libjpeg. It replaces the default handler, which would exit the process.
void jpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JPEGError*>(cinfo->err)->jump, 1);
}

void jpegNoMessage(j_common_ptr) {}

// Runs libjpeg's compressor into a malloc'ed buffer; free of C++ objects because of longjmp.
bool writeJPEG(const Thumbnail& thumbnail, const uint8_t* rgb, unsigned char** buffer,
               unsigned long* size) {
    jpeg_compress_struct cinfo;
    JPEGError error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegNoMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = thumbnail.width;
    cinfo.image_height = thumbnail.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also install quality
    // tables, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 88, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb + size_t{cinfo.next_scanline} * thumbnail.width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool isConsistent(const Thumbnail& thumbnail) {
    return thumbnail.width > 0 && thumbnail.height > 0 &&
           thumbnail.rgba.size() == size_t{thumbnail.width} * thumbnail.height * 4;
}

} // namespace

std::vector<uint8_t> encodeJPEG(const Thumbnail& thumbnail) {
    std::vector<uint8_t> out;
    if (!isConsistent(thumbnail)) return out;
    std::vector<uint8_t> rgb(size_t{thumbnail.width} * thumbnail.height * 3);
    // Pixel 2, for example, moves from bytes 8 to 10 of rgba to bytes 6 to 8 of rgb. Colours under
    // transparent pixels are copied as stored, not blended with a background.
    for (size_t i = 0; i < size_t{thumbnail.width} * thumbnail.height; ++i) {
        rgb[i * 3] = thumbnail.rgba[i * 4];
        rgb[i * 3 + 1] = thumbnail.rgba[i * 4 + 1];
        rgb[i * 3 + 2] = thumbnail.rgba[i * 4 + 2];
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool written = writeJPEG(thumbnail, rgb.data(), &buffer, &size);
    // jpeg_finish_compress stores the final buffer and size, so they are read only after a
    // success.
    if (written && buffer) out.assign(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> encodePNG(const Thumbnail& thumbnail) {
    std::vector<uint8_t> out;
    if (!isConsistent(thumbnail)) return out;
    std::vector<png_bytep> rows(thumbnail.height);
    for (uint32_t y = 0; y < thumbnail.height; ++y) {
        // The rows point into the thumbnail, which must outlive the write. libpng's interface
        // wants non-const pointers, but writing without transforms only reads them.
        rows[y] = const_cast<png_bytep>(thumbnail.rgba.data() + size_t{y} * thumbnail.width * 4);
    }
    // A failure midway can leave the first part of a PNG in out; clearing it keeps empty as the
    // one sign of failure.
    if (!writePNG(thumbnail, rows, out)) out.clear();
    return out;
}

std::string base64Encode(const std::vector<uint8_t>& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Three bytes form 24 bits, cut into four 6-bit indices: "Man" is 0x4D616E, giving 19, 22, 5,
    // 46, or "TWFu".
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v =
            (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // The missing bytes count as zero bits and padding fills the group to four characters: "M"
    // gives "TQ==" and "Ma" gives "TWE=".
    if (rest > 0) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

Thumbnail enlargedThumbnail(const Thumbnail& thumbnail) {
    const uint32_t side = std::max(thumbnail.width, thumbnail.height);
    if (!isConsistent(thumbnail) || side >= kSmallThumbnailSide) return thumbnail;
    // The check above rules out a side of 0. As side is at most 63, the factor is at least 3, so
    // an enlarged width always differs from the original, which thumbnailDataURI relies on. A 50 ×
    // 20 thumbnail gets 240 / 50 = 4 and becomes 200 × 80.
    const uint32_t factor = kShownThumbnailSide / side;
    Thumbnail enlarged{thumbnail.width * factor, thumbnail.height * factor, {}};
    enlarged.rgba.reserve(size_t{enlarged.width} * enlarged.height * 4);
    for (uint32_t y = 0; y < enlarged.height; ++y) {
        // With a factor of 4, output rows 0 to 3 all read source row 0, and columns repeat
        // likewise.
        const uint8_t* row = thumbnail.rgba.data() + size_t{y / factor} * thumbnail.width * 4;
        for (uint32_t x = 0; x < enlarged.width; ++x) {
            const uint8_t* pixel = row + size_t{x / factor} * 4;
            enlarged.rgba.insert(enlarged.rgba.end(), pixel, pixel + 4);
        }
    }
    return enlarged;
}

std::string thumbnailDataURI(const Thumbnail& original) {
    if (!isConsistent(original)) return {};
    const Thumbnail thumbnail = enlargedThumbnail(original);
    // PNG keeps transparency and enlarged blocks exact; an opaque picture is smaller as JPEG.
    bool asJPEG = thumbnail.width == original.width;
    // Alpha is every fourth byte, starting at 3. The loop ends at the first pixel that is not
    // fully opaque.
    for (size_t i = 3; i < thumbnail.rgba.size() && asJPEG; i += 4)
        asJPEG = thumbnail.rgba[i] == 255;
    if (asJPEG) {
        const std::vector<uint8_t> jpeg = encodeJPEG(thumbnail);
        if (!jpeg.empty()) return "data:image/jpeg;base64," + base64Encode(jpeg);
    }
    const std::vector<uint8_t> png = encodePNG(thumbnail);
    if (png.empty()) return {};
    return "data:image/png;base64," + base64Encode(png);
}

} // namespace zvui
