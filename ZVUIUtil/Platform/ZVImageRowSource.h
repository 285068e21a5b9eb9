#pragma once

#include <ZVUIUtil/Platform/CGColorSpace.h>
#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The rows of an encoded image decoded one at a time, top first, so that no frame of the whole
// image is held: each row is what the frame decoder (ZVImageDecodeData) stores in that row of its
// image, in its space. Rows stream from PNG files without interlacing, JPEG files (progressive
// ones from the coefficients libjpeg keeps), WebP files of one image (lossy or lossless, through
// libwebp's incremental decoder) and the first frame of GIF files without interlacing, with the
// EXIF orientation 1 or 2 (mirrored rows are still read top first). Not safe to use from
// two threads at once; it reads the encoded bytes it was opened on, which must outlive it.
class ZVUIUTIL_EXPORT ZVImageRowSource {
public:
    virtual ~ZVImageRowSource();
    ZVImageRowSource(const ZVImageRowSource&) = delete;
    ZVImageRowSource& operator=(const ZVImageRowSource&) = delete;

    size_t width() const { return width_; }
    size_t height() const { return height_; }
    // The EXIF orientation, 1 or 2.
    int orientation() const { return orientation_; }
    // Grey or RGB, as the frame decoder's image has it; owned by the source.
    CGColorSpaceRef colorSpace() const { return space_; }
    // Whether every pixel is known from the header to have alpha 255.
    bool opaque() const { return opaque_; }
    // "png", "jpeg", "webp" or "gif".
    const std::string& format() const { return format_; }
    // Bytes of a pixel: the space's components and alpha.
    size_t pixelSize() const;

    // The next row (rowsRead() from the top) into `row`, width() × pixelSize() bytes in the
    // storage layout of CGImage (premultiplied alpha last). False, the row cleared, past the last
    // row or once the data failed.
    bool readRow(uint8_t* row);
    size_t rowsRead() const { return rowsRead_; }
    // Reads the rows not yet read and the data after them, and gives what the frame decoder gives
    // for the data: ok (without its image, the orientation set), or its failure. Call it once.
    [[nodiscard]] ZVImageDecodeResult finish();

protected:
    // Retains `space`.
    ZVImageRowSource(size_t width, size_t height, int orientation, CGColorSpaceRef space,
                     bool opaque, std::string format);

    // Decodes the next row into `row`; false when the data fails.
    virtual bool decodeRow(uint8_t* row) = 0;
    // After every row is decoded (`rowsDecoded`) or the data failed: the data after the rows
    // checked, and the frame decoder's result without its image.
    virtual ZVImageDecodeResult decodeEnd(bool rowsDecoded) = 0;

private:
    size_t width_;
    size_t height_;
    int orientation_;
    CGColorSpaceRef space_;
    bool opaque_;
    std::string format_;
    size_t rowsRead_ = 0;
    bool failed_ = false;
};

// The row source of the bytes of a file in memory (kept by the caller while the source lives)
// under the decoder's pixel limit; null when the image does not stream (AVIF, animated WebP,
// interlaced PNG or GIF, another orientation) or when its header already fails or is over the
// limit, which ZVImageDecodeData then reports as it does for any data.
[[nodiscard]] ZVUIUTIL_EXPORT std::unique_ptr<ZVImageRowSource>
ZVImageOpenRows(const uint8_t* data, size_t size, const ZVImageDecodeOptions& options = {});
