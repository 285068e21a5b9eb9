/*
 * Keeps the row count and the failure state around a subclass's decoder: rows are asked for
 * strictly in order, the first failure stops decoding for good, and finish() drains the rows left
 * before it asks for the end result.
 */
#include <ZVUIUtil/Platform/ZVImageRowSource.h>

#include <cstring>
#include <utility>

ZVImageRowSource::ZVImageRowSource(size_t width, size_t height, int orientation,
                                   CGColorSpaceRef space, bool opaque, std::string format)
    : width_(width), height_(height), orientation_(orientation), space_(CGColorSpaceRetain(space)),
      opaque_(opaque), format_(std::move(format)) {}

ZVImageRowSource::~ZVImageRowSource() {
    CGColorSpaceRelease(space_);
}

size_t ZVImageRowSource::pixelSize() const {
    return CGColorSpaceGetNumberOfComponents(space_) + 1;
}

bool ZVImageRowSource::readRow(uint8_t* row) {
    if (!failed_ && rowsRead_ < height_) {
        if (decodeRow(row)) {
            ++rowsRead_;
            return true;
        }
        failed_ = true;
    }
    std::memset(row, 0, width_ * pixelSize());
    return false;
}

ZVImageDecodeResult ZVImageRowSource::finish() {
    // After a failure the loop below does not run, so no scratch row is needed.
    std::vector<uint8_t> row(failed_ ? 0 : width_ * pixelSize());
    while (!failed_ && rowsRead_ < height_)
        readRow(row.data());
    ZVImageDecodeResult result = decodeEnd(!failed_);
    if (result) result.orientation = orientation_;
    return result;
}
