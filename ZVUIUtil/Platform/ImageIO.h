#pragma once

#include <ZVUIUtil/Platform/CGImage.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Decoding of PNG, JPEG and WebP files into images.
//
// The image holds 8 bits per component, premultiplied alpha, in the storage layout of CGImage:
// grey (grey, alpha) for grey PNG and JPEG files, else red, green, blue, alpha. Its space is the
// file's embedded ICC profile when the profile parses and has the image's colour model, else
// device grey or device RGB. 16-bit PNG samples are scaled to 8 bits (rounded). CMYK and YCCK
// JPEG files (Adobe's inverted CMYK included) are converted to RGB: with their embedded CMYK
// profile by the colour engine into sRGB (the image then carries the built-in sRGB space), without
// one by the naive ink model (1 − c)(1 − k) into device RGB. The first frame of an animated WebP
// file is decoded, composed on its canvas.
//
// Decoders never print. A warning that data ended early is an error; other warnings of the codecs
// are dropped. A pixel limit refuses, before any pixel storage is allocated, every image whose
// header promises more pixels than the limit.
enum class ZVImageDecodeStatus {
    ok,
    cannotReadFile, // the file could not be opened or read
    unknownFormat,  // empty, or not PNG, JPEG or WebP data
    corrupt,        // truncated or damaged data, or a feature the decoder refuses
    tooLarge,       // more pixels than the limit, or more than memory can address
};

inline constexpr uint64_t kZVImageDefaultMaxPixels = 100'000'000;

struct ZVImageDecodeOptions {
    // Width × height above this is refused; 0 lifts the limit.
    uint64_t maxPixels = kZVImageDefaultMaxPixels;
};

struct ZVImageDecodeResult {
    ZVImageDecodeStatus status = ZVImageDecodeStatus::ok;
    // Empty on success; else what is wrong, e.g. "PNG data is truncated".
    std::string message;
    // The decoded image on success, else null.
    CFHolder<CGImage> image;
    // The EXIF orientation 1..8 (1 when absent or invalid); the pixels are as stored.
    int orientation = 1;
    // "png", "jpeg" or "webp" once the format is known, else empty.
    std::string format;

    explicit operator bool() const { return status == ZVImageDecodeStatus::ok; }
};

// Decodes the bytes of a file in memory (not kept).
ZVImageDecodeResult ZVImageDecodeData(const uint8_t* data, size_t size,
                                      const ZVImageDecodeOptions& options = {});
// The largest file ZVImageDecodeFile reads under a pixel limit: 16 bytes a pixel (more than any
// PNG, JPEG or WebP encoder spends) and 64 MiB of metadata; no limit for 0.
uint64_t ZVImageMaxFileBytes(uint64_t maxPixels);

// Reads and decodes a regular file; a folder, a pipe, a device or a failed read is cannotReadFile,
// with a message that names the path and the reason. Opening never waits for a pipe's writer. A
// file larger than ZVImageMaxFileBytes(options.maxPixels) is tooLarge, refused before it is read.
ZVImageDecodeResult ZVImageDecodeFile(const std::string& path,
                                      const ZVImageDecodeOptions& options = {});
