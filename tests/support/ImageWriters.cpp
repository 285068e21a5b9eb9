/*
 * Encodes small images in memory with libpng, libjpeg and libwebp, and builds PNG chunks and Exif
 * payloads byte by byte. The hand-built pieces take whatever sizes they are given, so callers can
 * assemble files that an encoder would refuse. A PNG made this way is pngHeader, then pngChunk
 * around the output of deflate, then an empty IEND chunk.
 */
#include "ImageWriters.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zvtest {

Bytes writePNG(const PNGFile& file) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, file.width, file.height, file.depth, file.type,
                 file.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!file.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(file.palette.data()),
                     static_cast<int>(file.palette.size() / 3));
    if (!file.trns.empty())
        png_set_tRNS(png, info, file.trns.data(), static_cast<int>(file.trns.size()), nullptr);
    if (!file.icc.empty())
        png_set_iCCP(png, info, "profile", 0, file.icc.data(),
                     static_cast<png_uint_32>(file.icc.size()));
    png_write_info(png, info);
    // The row length follows from the raw data, which must hold exactly height rows, at least one:
    // 12 bytes at height 2 give 6 per row.
    const size_t rowBytes = file.raw.size() / file.height;
    std::vector<png_bytep> rows(file.height);
    Bytes raw = file.raw;
    for (size_t y = 0; y < file.height; ++y)
        rows[y] = raw.data() + y * rowBytes;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes writeJPEG(const JPEGFile& file) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = file.width;
    cinfo.image_height = file.height;
    cinfo.input_components = file.components;
    cinfo.in_color_space = file.components == 1   ? JCS_GRAYSCALE
                           : file.components == 4 ? JCS_CMYK
                                                  : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // jpeg_set_defaults picks the stored colour space from the input one, so an override has to
    // come after it.
    if (file.ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
    // Choosing CMYK or YCCK turns this marker on, so it is cleared only after the colour space is
    // settled.
    if (!file.adobeMarker) cinfo.write_Adobe_marker = FALSE;
    jpeg_set_quality(&cinfo, file.quality, TRUE);
    // The scan script depends on the component count and colour space set above.
    if (file.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Extra markers belong between jpeg_start_compress and the first scanline.
    if (!file.exif.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, file.exif.data(),
                          static_cast<unsigned>(file.exif.size()));
    if (!file.icc.empty())
        jpeg_write_icc_profile(&cinfo, file.icc.data(), static_cast<unsigned>(file.icc.size()));
    const size_t rowBytes = size_t(file.width) * size_t(file.components);
    Bytes row(rowBytes);
    while (cinfo.next_scanline < cinfo.image_height) {
        const size_t y = cinfo.next_scanline;
        // Without pixels each byte is i * 7 + y * 13 modulo 256: byte 2 of row 1 is 27.
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = file.pixels.empty() ? uint8_t(i * 7 + y * 13) : file.pixels[y * rowBytes + i];
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest sets buffer and size when compression finishes; the buffer is malloc memory
    // that the destroy call leaves to the caller.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes writeWebP(uint32_t width, uint32_t height, const Bytes& rgba, bool lossless) {
    uint8_t* out = nullptr;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out)
                                 : WebPEncodeRGBA(rgba.data(), w, h, w * 4, 80, &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

namespace {
void set32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
}
} // namespace

Bytes pngChunk(const char type[4], const Bytes& data) {
    // 12 bytes for length, type and CRC: the 13 data bytes of an IHDR make a chunk of 25.
    Bytes out(12 + data.size());
    set32(out.data(), static_cast<uint32_t>(data.size()));
    std::memcpy(out.data() + 4, type, 4);
    if (!data.empty()) std::memcpy(out.data() + 8, data.data(), data.size());
    // The CRC covers type and data but not the length, so it starts at offset 4 and runs over size
    // + 4 bytes.
    set32(out.data() + 8 + data.size(),
          static_cast<uint32_t>(crc32(0, out.data() + 4, static_cast<uInt>(data.size() + 4))));
    return out;
}

Bytes pngHeader(uint32_t width, uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};
    set32(ihdr.data(), width);
    set32(ihdr.data() + 4, height);
    const Bytes chunk = pngChunk("IHDR", ihdr);
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

Bytes deflate(const Bytes& data) {
    // size goes in as the buffer's capacity and comes back as the compressed length, to which the
    // vector is then cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress(out.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK)
        throw std::runtime_error("compress failed");
    out.resize(size);
    return out;
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes exifOrientation(uint16_t value, bool little) {
    Bytes e = {'E', 'x', 'i', 'f', 0, 0};
    const auto u16 = [&](uint16_t v) {
        if (little)
            e.insert(e.end(), {uint8_t(v), uint8_t(v >> 8)});
        else
            e.insert(e.end(), {uint8_t(v >> 8), uint8_t(v)});
    };
    const auto u32 = [&](uint32_t v) {
        if (little) {
            u16(uint16_t(v));
            u16(uint16_t(v >> 16));
        } else {
            u16(uint16_t(v >> 16));
            u16(uint16_t(v));
        }
    };
    e.push_back(little ? 'I' : 'M');
    e.push_back(little ? 'I' : 'M');
    u16(42);
    // The offset counts from the byte order mark, not from the Exif prefix: 2 + 2 + 4 bytes put
    // the directory at 8.
    u32(8);
    u16(1); // one entry
    // Tag 0x0112 holds one 16-bit value, left-aligned in a 4-byte field, so the padding follows it
    // in both byte orders: 6 gives 06 00 00 00 or 00 06 00 00.
    u16(0x0112), u16(3), u32(1), u16(value), u16(0);
    u32(0);
    return e;
}

} // namespace zvtest
