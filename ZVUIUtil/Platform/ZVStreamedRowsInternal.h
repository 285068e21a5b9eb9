#pragma once

#include <ZVUIUtil/Platform/CGContextDrawingInternal.h>
#include <ZVUIUtil/Platform/ZVImageRowSource.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zvdrawing {

// The rows of a row source as drawing reads them, as ImageRows gives the rows of the image the
// frame decoder makes of the same data: mirrored for orientation 2 when turned upright, and
// converted to the premultiplied form of a target space. Rows are decoded once, in order: each
// row asked for is at or below the one asked for before (DrawRows asks so). The source outlives
// the rows.
class StreamedRows {
public:
    // `space`: the space the stored values are taken in, of the source's colour model (the
    // source's own, or the space a re-tagged copy of its image would have).
    StreamedRows(ZVImageRowSource& source, bool upright, CGColorSpaceRef space,
                 CGColorSpaceRef target);
    ~StreamedRows();
    StreamedRows(const StreamedRows&) = delete;
    StreamedRows& operator=(const StreamedRows&) = delete;

    size_t width() const { return source_.width(); }
    size_t height() const { return source_.height(); }
    bool opaque() const { return source_.opaque(); }
    // Row y as stored (not turned, not converted); valid until another row is read.
    const uint8_t* storedRow(size_t y);
    // Row y as a RowSource gives it, always in `scratch`.
    const uint8_t* row(size_t y, uint8_t* scratch);
    RowSource source() {
        return [this](size_t y, uint8_t* scratch) { return row(y, scratch); };
    }

private:
    ZVImageRowSource& source_;
    bool mirrored_;
    CGColorSpaceRef space_;  // not retained: it outlives the rows
    CGColorSpaceRef target_; // likewise
    // Made with the first converted row, so that the colour matching of a pixel probed from the
    // stored rows before (the band colour) is made and gone first.
    std::unique_ptr<RowConverter> converter_;
    std::vector<uint8_t> stored_;
    std::vector<uint8_t> upright_; // the mirrored row
    size_t next_ = 0;              // the row read next
};

} // namespace zvdrawing
