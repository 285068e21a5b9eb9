/*
 * Turns a description of screen, colour tables and frames into GIF bytes through giflib, whose
 * write callback appends to the returned vector. Writes follow the order of the format: screen
 * descriptor with the global table, then for each frame an optional control block, its descriptor
 * with the local table, and its rows. Encoder failures gather in one flag that is judged when the
 * file is closed.
 */
#include "GIFWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace zvtest {
namespace {

using ColorMap = std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)>;

ColorMap colorMap(const Bytes& palette) {
    // A null map tells the encoder that there is no table.
    if (palette.empty()) return {nullptr, GifFreeMapObject};
    // Five colours are 15 bytes: 2 and 4 entries hold 6 and 12, so the table grows to 8 entries
    // and 24 bytes.
    int count = 2;
    while (count * 3 < int(palette.size()))
        count *= 2;
    Bytes padded = palette;
    padded.resize(size_t(count) * 3);
    ColorMap map(GifMakeMapObject(count, reinterpret_cast<const GifColorType*>(padded.data())),
                 GifFreeMapObject);
    if (!map) throw std::runtime_error("GIF colour table");
    return map;
}

// The rows of an interlaced frame in the order they are written.
std::vector<size_t> rowOrder(size_t height, bool interlaced) {
    std::vector<size_t> rows;
    if (!interlaced) {
        for (size_t y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // Ten rows come out as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (size_t y = size_t(start); y < height; y += size_t(step))
            rows.push_back(y);
    return rows;
}

} // namespace

Bytes writeGIF(const GIFFile& file) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int length) {
            auto* o = static_cast<Bytes*>(g->UserData);
            o->insert(o->end(), data, data + length);
            return length;
        },
        &error);
    if (!gif) throw std::runtime_error("GIF writer");
    // The signature is written with the screen descriptor, so GIF89a has to be chosen first.
    EGifSetGifVersion(gif, true);
    const ColorMap global = colorMap(file.palette);
    bool ok = EGifPutScreenDesc(gif, file.width, file.height, 8, 0, global.get()) == GIF_OK;
    for (const GIFFrame& frame : file.frames) {
        if (frame.transparent >= 0) {
            GraphicsControlBlock control{};
            control.DisposalMode = DISPOSAL_UNSPECIFIED;
            control.DelayTime = 10;
            control.TransparentColor = frame.transparent;
            GifByteType extension[4];
            const size_t length = EGifGCBToExtension(&control, extension);
            ok = ok &&
                 EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
        }
        const ColorMap local = colorMap(frame.palette);
        ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height,
                                    frame.interlaced, local.get()) == GIF_OK;
        Bytes line(frame.width);
        for (size_t y : rowOrder(frame.height, frame.interlaced)) {
            std::copy_n(frame.indices.begin() + long(y * frame.width), frame.width, line.begin());
            ok = ok && EGifPutLine(gif, line.data(), frame.width) == GIF_OK;
        }
        // The encoder keeps a copy of a local table that it would not free.
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
    }
    // Closing comes first in the condition, so the encoder is closed even when an earlier write
    // failed.
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("GIF writer");
    return out;
}

} // namespace zvtest
