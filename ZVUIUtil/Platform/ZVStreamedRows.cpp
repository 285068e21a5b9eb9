/*
 * Reads a source's rows in order into one buffer, mirrors them where needed, and converts them
 * into the caller's scratch.
 */
#include <ZVUIUtil/Platform/ZVStreamedRowsInternal.h>

#include <ZVUIUtil/Platform/ZVRowConverterInternal.h>

#include <cstring>

zvdrawing::StreamedRows::StreamedRows(ZVImageRowSource& source, bool upright, CGColorSpaceRef space,
                                      CGColorSpaceRef target)
    : source_(source), mirrored_(upright && source.orientation() == 2), space_(space),
      target_(target), stored_(source.width() * source.pixelSize()) {
    if (mirrored_) upright_.resize(stored_.size());
}

zvdrawing::StreamedRows::~StreamedRows() = default;

const uint8_t* zvdrawing::StreamedRows::storedRow(size_t y) {
    // Reads up to row y, overwriting skipped rows: y = 5 after row 2 takes three reads. An earlier
    // y reads nothing and yields the latest row.
    for (; next_ <= y; ++next_)
        source_.readRow(stored_.data());
    return stored_.data();
}

const uint8_t* zvdrawing::StreamedRows::row(size_t y, uint8_t* scratch) {
    const uint8_t* stored = storedRow(y);
    const size_t w = width(), pixelSize = source_.pixelSize();
    if (mirrored_) {
        // Mirrored into a second buffer because a repeated y reuses stored_, which must stay
        // unturned.
        for (size_t x = 0; x < w; ++x)
            std::memcpy(&upright_[x * pixelSize], stored + (w - 1 - x) * pixelSize, pixelSize);
        stored = upright_.data();
    }
    if (!converter_)
        converter_ = std::make_unique<RowConverter>(space_, w, w * source_.height(), target_, true);
    const uint8_t* converted = converter_->convert(stored, scratch);
    // A pass-through conversion returns its input, so the row is copied to keep the result in
    // scratch.
    if (converted != scratch) std::memcpy(scratch, converted, w * 4);
    return scratch;
}
