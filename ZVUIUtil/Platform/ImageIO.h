#pragma once

#include <ZVUIUtil/Platform/CGImage.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decoding of PNG, JPEG, WebP, GIF and AVIF files into images.
//
// The image holds 8 bits per component, premultiplied alpha, in the storage layout of CGImage:
// grey (grey, alpha) for grey PNG and JPEG files, else red, green, blue, alpha. Its space is the
// file's embedded ICC profile when the profile parses and has the image's colour model, else
// device grey or device RGB. 16-bit PNG samples are scaled to 8 bits (rounded). CMYK and YCCK
// JPEG files (Adobe's inverted CMYK included) are converted to RGB: with their embedded CMYK
// profile by the colour engine into sRGB (the image then carries the built-in sRGB space), without
// one by the naive ink model (1 − c)(1 − k) into device RGB. The first frame of an animated WebP
// file is decoded, composed on its canvas. The first frame of a GIF file is decoded onto its
// logical screen, clipped to it, the rest of the screen and the transparent index clear, in device
// RGB; the frame's own size is held to the pixel limit too. AVIF images (the first of a sequence)
// of 8 to 12 bits are scaled to 8; their space is the ICC profile, else their CICP primaries and
// transfer as an RGB profile (device RGB for sRGB or unspecified ones), and their irot and imir
// transforms are the orientation.
//
// Decoders never print. A warning that data ended early is an error; other warnings of the codecs
// are dropped. A pixel limit refuses, before any pixel storage is allocated, every image whose
// header promises more pixels than the limit.
enum class ZVImageDecodeStatus {
    ok,
    cannotReadFile, // the file could not be opened or read
    unknownFormat,  // empty, or not PNG, JPEG, WebP, GIF or AVIF data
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
    // The EXIF orientation 1..8 (1 when absent or invalid; for AVIF that of irot and imir); the
    // pixels are as stored.
    int orientation = 1;
    // "png", "jpeg", "webp", "gif" or "avif" once the format is known, else empty.
    std::string format;
    // From ZVImageDecodeFile for a file that was not read: ZVImageReadFile's reason, without the
    // path or the pixel limit ("No such file or directory"); else empty.
    std::string readMessage;

    explicit operator bool() const { return status == ZVImageDecodeStatus::ok; }
};

// Decodes the bytes of a file in memory (not kept).
[[nodiscard]] ZVUIUTIL_EXPORT ZVImageDecodeResult
ZVImageDecodeData(const uint8_t* data, size_t size, const ZVImageDecodeOptions& options = {});
// The largest file ZVImageDecodeFile reads under a pixel limit: 16 bytes a pixel (more than any
// PNG, JPEG, WebP, GIF or AVIF encoder spends) and 64 MiB of metadata; no limit for 0.
ZVUIUTIL_EXPORT uint64_t ZVImageMaxFileBytes(uint64_t maxPixels);

// The file entry of the decoders: the whole contents of a regular file, or why it was not read.
struct ZVImageFileContents {
    // ok; cannotReadFile for a missing or unreadable path, one that is not a regular file, or a
    // failed read; tooLarge for a file over the size limit; unknownFormat for a file whose first
    // bytes are no PNG, JPEG, WebP, GIF or AVIF signature ("data is not PNG, JPEG, WebP, GIF or
    // AVIF").
    ZVImageDecodeStatus status = ZVImageDecodeStatus::ok;
    // Empty on success; else the reason, without the path: the system's text for the error
    // ("No such file or directory", "Is a directory"), ZVImageNotRegularFileReason's text, or
    // "file of N bytes is over the limit of M bytes".
    std::string message;
    // The file's bytes on success, else empty.
    std::vector<uint8_t> bytes;

    explicit operator bool() const { return status == ZVImageDecodeStatus::ok; }
};

// Reads a whole regular file. It is opened without blocking, so a named pipe with no writer cannot
// stall the call, and checked with fstat() before anything is read, so a folder, a pipe, a device
// or a socket is refused unread (also when it replaced a regular file since the caller looked). A
// file larger than `maxBytes` is refused unread, or once it grows past the limit while read. The
// first 12 bytes are read first (and, for an ISO media file whose major brand is not AVIF's, its
// 'ftyp' box, up to 1 KiB, for the compatible brands): a file that does not start with the
// signature of a format the decoders take is refused without reading the rest (a shorter file is
// read whole).
[[nodiscard]] ZVUIUTIL_EXPORT ZVImageFileContents ZVImageReadFile(const std::string& path,
                                                                  uint64_t maxBytes = UINT64_MAX);

// Why a file of type `mode` (the st_mode of stat()) is not read: "Is a directory" for a folder,
// "not a regular file (a named pipe)", "(a character device)", "(a block device)" or
// "(a socket)" for those, and "not a regular file" for any other type.
[[nodiscard]] ZVUIUTIL_EXPORT std::string ZVImageNotRegularFileReason(mode_t mode);

// The one way from a path to an image: reads (with ZVImageReadFile, under
// ZVImageMaxFileBytes(options.maxPixels)) and decodes a regular file. A file that cannot be read
// is cannotReadFile, with the message "cannot read PATH: REASON"; one over the size limit is
// tooLarge, its message ending in "for N pixels"; either way readMessage is the bare REASON.
[[nodiscard]] ZVUIUTIL_EXPORT ZVImageDecodeResult
ZVImageDecodeFile(const std::string& path, const ZVImageDecodeOptions& options = {});
