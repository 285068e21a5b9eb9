#pragma once

#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/Platform/ZVImageRowSource.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

class ZVPixelFrame;

namespace zvimageio {

struct AVIFLibrary;

ZVImageDecodeResult failure(ZVImageDecodeStatus status, std::string message);

// A decoder's result for damaged data of `format` ("png"), named `name` ("PNG") in the message:
// "PNG data is corrupt: <detail>", or "PNG data is truncated" with ": <detail>" when given.
ZVImageDecodeResult corrupt(const char* format, const char* name, const std::string& detail);
ZVImageDecodeResult truncated(const char* format, const char* name, const std::string& detail = {});

// Encoded data in memory, read from the front as the libraries' read callbacks ask for it.
struct MemoryReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    bool endedEarly = false; // a read asked for more than was left

    // Copies up to `wanted` bytes to `out` and returns how many; fewer where the data ends.
    size_t read(void* out, size_t wanted) {
        const size_t count = wanted < size - position ? wanted : size - position;
        if (count < wanted) endedEarly = true;
        if (count > 0) std::memcpy(out, data + position, count);
        position += count;
        return count;
    }
};

// Whether width × height passes the limit; sets a tooLarge result otherwise. `pixelSize` bytes per
// pixel must also fit in memory sizes.
bool withinLimit(uint64_t width, uint64_t height, size_t pixelSize,
                 const ZVImageDecodeOptions& options, const char* format,
                 ZVImageDecodeResult& result);

// The EXIF orientation of TIFF-structured EXIF data (after any "Exif\0\0" prefix); 1 if absent.
int exifOrientation(const uint8_t* tiff, size_t size);

// The space for an image of `channels` colour components (1 or 3) with an optional embedded
// profile: the profile's space when it parses and has that model, else the device space.
[[nodiscard]] CGColorSpaceRef createSpace(const std::vector<uint8_t>& icc, size_t channels);

// The RGB space of coding-independent code points (ITU-T H.273) for colour primaries and a
// transfer characteristic: device RGB (which matches as sRGB) for sRGB and unspecified ones, else
// an RGB profile of the primaries and the transfer's curve to linear light. High dynamic range
// transfers (PQ, HLG) map their reference white (203 cd/m², 75 %) to 1, brighter clipped;
// transfers without a curve here take sRGB's. The primaries' coordinates come from libavif.
[[nodiscard]] CGColorSpaceRef createCICPSpace(const AVIFLibrary& avif, uint16_t primaries,
                                              uint16_t transfer);

// Premultiplies `count` straight pixels of `channels` (1 or 3) + 1 bytes, alpha last, in place;
// returns whether all are opaque.
bool premultiplyRow(uint8_t* pixels, size_t count, size_t channels);
// premultiplyRow over every pixel of a frame.
bool premultiply(ZVPixelFrame& pixels, size_t channels);

[[nodiscard]] ZVImageDecodeResult decodePNG(const uint8_t* data, size_t size,
                                            const ZVImageDecodeOptions& options);
[[nodiscard]] ZVImageDecodeResult decodeJPEG(const uint8_t* data, size_t size,
                                             const ZVImageDecodeOptions& options);
[[nodiscard]] ZVImageDecodeResult decodeWebP(const uint8_t* data, size_t size,
                                             const ZVImageDecodeOptions& options);
[[nodiscard]] ZVImageDecodeResult decodeGIF(const uint8_t* data, size_t size,
                                            const ZVImageDecodeOptions& options);
[[nodiscard]] ZVImageDecodeResult decodeAVIF(const uint8_t* data, size_t size,
                                             const ZVImageDecodeOptions& options);

// The row sources of the formats that stream, as ZVImageOpenRows gives them.
[[nodiscard]] std::unique_ptr<ZVImageRowSource> openPNGRows(const uint8_t* data, size_t size,
                                                            const ZVImageDecodeOptions& options);
[[nodiscard]] std::unique_ptr<ZVImageRowSource> openJPEGRows(const uint8_t* data, size_t size,
                                                             const ZVImageDecodeOptions& options);
[[nodiscard]] std::unique_ptr<ZVImageRowSource> openWebPRows(const uint8_t* data, size_t size,
                                                             const ZVImageDecodeOptions& options);
[[nodiscard]] std::unique_ptr<ZVImageRowSource> openGIFRows(const uint8_t* data, size_t size,
                                                            const ZVImageDecodeOptions& options);

} // namespace zvimageio
