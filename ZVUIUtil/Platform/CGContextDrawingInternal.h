#pragma once

#include <ZVUIUtil/Platform/CGColor.h>
#include <ZVUIUtil/Platform/CGContext.h>
#include <ZVUIUtil/Platform/CGImage.h>
#include <ZVUIUtil/Platform/ZVPixelLayout.h>
#include <ZVUIUtil/Platform/ZVResamplingInternal.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The drawing routines as plans made once for a destination and painted a row at a time, so
// that a destination can be produced row by row without being held whole; and the routines
// without their fast paths (every pixel resampled and composited by the general arithmetic),
// which give the same bytes and stay reachable so that tests can hold the fast paths to them.
namespace zvdrawing {

class RowConverter;

// Composites a premultiplied source (0..255 scale) over one destination pixel.
void compositeOver(uint8_t* pixel, const ZVPixelLayout& layout, double r, double g, double b,
                   double a);
// compositeOver of a source of whole bytes (red, green, blue, alpha): the same bytes, in integers.
// s + d (255 - a) / 255 rounded to nearest is never halfway (255 is odd) and lies at least 1 / 510
// from a half, far beyond the error of the double arithmetic, which so rounds to the same byte.
inline void compositeOverBytes(uint8_t* pixel, const ZVPixelLayout& layout, const uint8_t* source) {
    const unsigned keep = 255u - source[3];
    const auto over = [keep](unsigned s, unsigned d) {
        return std::min(255u, s + (d * keep + 127u) / 255u);
    };
    const unsigned outA = layout.hasAlpha ? over(source[3], pixel[layout.alpha]) : 255u;
    pixel[layout.red] = static_cast<uint8_t>(std::min(over(source[0], pixel[layout.red]), outA));
    pixel[layout.green] =
        static_cast<uint8_t>(std::min(over(source[1], pixel[layout.green]), outA));
    pixel[layout.blue] = static_cast<uint8_t>(std::min(over(source[2], pixel[layout.blue]), outA));
    pixel[layout.alpha] = static_cast<uint8_t>(outA);
}

// compositeOverBytes of `count` source pixels over the pixels of `row`, one for one.
void compositeRowOverBytes(const ZVPixelLayout& layout, const uint8_t* source, uint8_t* row,
                           size_t count);

void fillRectGeneral(CGContextRef context, CGRect rect);
void drawImageGeneral(CGContextRef context, CGRect rect, CGImageRef image);

// CGContextDrawImage of the image turned upright for an EXIF orientation (1 to 8; others are 1):
// the bytes of drawing ZVImageCreateUpright's copy, without the copy.
void drawImageOriented(CGContextRef context, CGRect rect, CGImageRef image, int orientation);

// What a plan needs of a destination: its size, pixel format and colour space, not its pixels.
// The space is not retained: it outlives the plan.
struct Target {
    size_t width = 0;
    size_t height = 0;
    CGBitmapInfo bitmapInfo = 0;
    CGColorSpaceRef colorSpace = nullptr;
};
Target targetOf(CGContextRef context);

// Row y of a source as premultiplied red, green, blue, alpha bytes in the target's space: either
// `scratch` (source width × 4 bytes) filled, or other bytes that stay valid for the plan's life.
using RowSource = std::function<const uint8_t*(size_t y, uint8_t* scratch)>;

// The rows of an image as drawing reads them: upright for an EXIF orientation (1 to 8; others
// are 1) and converted to the premultiplied form of a target space, without an upright copy.
// The image must outlive the rows.
class ImageRows {
public:
    // `fast`: colours matched once are kept for the pixels after (the same colours).
    ImageRows(CGImageRef image, int orientation, CGColorSpaceRef target, bool fast = true);
    ~ImageRows();
    ImageRows(const ImageRows&) = delete;
    ImageRows& operator=(const ImageRows&) = delete;

    size_t width() const { return width_; }
    size_t height() const { return height_; }
    // Whether every pixel has alpha 255.
    bool opaque() const;
    // Row y of the upright image, as a RowSource gives it.
    const uint8_t* row(size_t y, uint8_t* scratch);
    RowSource source() {
        return [this](size_t y, uint8_t* scratch) { return row(y, scratch); };
    }

private:
    static constexpr size_t kBlockRows = 16;

    // The stored pixel shown at (0, y) of the upright image, and the step in bytes to the one at
    // (x + 1, y).
    std::pair<const uint8_t*, ptrdiff_t> origin(size_t y) const;
    // Gathers upright rows [first, first + rows) into gathered_ (PixelSize 0: the image's).
    template <size_t PixelSize> void gatherBlock(size_t first, size_t rows);

    CGImageRef image_;
    int orientation_;
    size_t width_ = 0;
    size_t height_ = 0;
    std::unique_ptr<RowConverter> converter_;
    // Upright rows in the stored form: the row asked for, or for a swapped orientation (5 to 8)
    // the kBlockRows rows from blockFirst_ on.
    std::vector<uint8_t> gathered_;
    size_t blockFirst_ = SIZE_MAX;
};

// CGContextFillRect of `color` (null: opaque black) over `rect` on a target.
class FillRows {
public:
    FillRows(const Target& target, CGColorRef color, CGRect rect, bool fast);

    // Does to `row`, the target's row y, what the fill does to that row.
    void paintRow(size_t y, uint8_t* row) const;
    // Whether the fill covers row y wholly: all such rows are painted alike.
    bool coversRowWholly(size_t y) const;
    // Paints every row of `context`, whose target the plan was made for.
    void paint(CGContextRef context) const;

private:
    void paintEntry(const AxisPixel& y, uint8_t* row) const;

    ZVPixelLayout layout_;
    bool draws_ = false;
    double rgb_[3] = {0, 0, 0};
    double alpha_ = 1;
    std::vector<AxisPixel> xs_;
    std::vector<AxisPixel> ys_;
    size_t solidBegin_ = 0; // the wholly covered columns [solidBegin_, solidEnd_) of xs_
    size_t solidEnd_ = 0;
    std::vector<uint8_t> solidRow_;
};

// CGContextDrawImage of a source of sourceWidth × sourceHeight pixels stretched over `rect` of a
// target. Rows are best painted in order: the resampled values of the two source rows read last
// are kept, so each source row is read once.
class DrawRows {
public:
    // `opaque`: every source pixel has alpha 255.
    DrawRows(const Target& target, CGRect rect, size_t sourceWidth, size_t sourceHeight,
             RowSource source, bool fast, bool opaque = false);

    // As FillRows.
    void paintRow(size_t y, uint8_t* row);
    void paint(CGContextRef context);
    // Where painting row y makes the whole row of a target of `width` pixels in the stored
    // order (red, green, blue, alpha) a copy of an opaque source row: that source row (`scratch`
    // as the RowSource takes it), whatever lay beneath. Else null, and nothing is done.
    const uint8_t* rowCopied(size_t y, size_t width, uint8_t* scratch);

private:
    struct Filtered {
        size_t row = SIZE_MAX;
        std::vector<uint8_t> scratch;    // the row made, unless the source's own bytes are used
        const uint8_t* source = nullptr; // the row's bytes, valid while this entry holds it
        bool hasValues = false;
        std::vector<double> values; // the row resampled horizontally, once asked for
    };

    void paintEntry(const AxisPixel& y, uint8_t* row);
    void paintHalfRows(const AxisPixel& y, uint8_t* row);
    void paintHalfColumns(const AxisPixel& y, uint8_t* row);
    Filtered& sourceRow(size_t sy);
    const std::vector<double>& filtered(size_t sy);

    ZVPixelLayout layout_;
    bool draws_ = false;
    bool unscaled_ = false;
    bool opaque_ = false;
    // Fast forms of the arithmetic for a source at its own size shifted by half a pixel: rows
    // that read two source rows by halves when every column reads one source pixel whole, and
    // the columns [halfBegin_, halfEnd_) that read two source pixels by halves.
    bool halfRows_ = false;
    size_t halfBegin_ = 0;
    size_t halfEnd_ = 0;
    RowSource source_;
    size_t sourceWidth_ = 0;
    std::vector<AxisPixel> xs_;
    std::vector<AxisPixel> ys_;
    std::vector<uint8_t> sourceRow_; // the unscaled path's row
    Filtered cache_[2];
    size_t next_ = 0;
    std::vector<double> accumulated_;
    // For each pixel of xs_, the first and the last source pixel it reads.
    std::vector<std::pair<size_t, size_t>> spans_;
    std::vector<TapRun> runs_;
    std::vector<size_t> columns_; // the pixels of xs_ whose sums are being made
};

} // namespace zvdrawing
