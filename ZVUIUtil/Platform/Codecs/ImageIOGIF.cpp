#include <ZVUIUtil/Platform/CGImageInternal.h>
#include <ZVUIUtil/Platform/Codecs/ImageIOInternal.h>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace zvimageio {
namespace {

int onRead(GifFileType* gif, GifByteType* out, int length) {
    auto* input = static_cast<MemoryReader*>(gif->UserData);
    return static_cast<int>(input->read(out, length > 0 ? static_cast<size_t>(length) : 0));
}

void closeGIF(GifFileType* gif) {
    int error = 0;
    DGifCloseFile(gif, &error);
}

using GIFHandle = std::unique_ptr<GifFileType, void (*)(GifFileType*)>;

ZVImageDecodeResult corrupt(const MemoryReader& input, int error) {
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
    if (input.endedEarly || error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON)
        return truncated("gif", "GIF");
    const char* text = GifErrorString(error);
    return zvimageio::corrupt("gif", "GIF", text ? text : "unknown error");
}

ZVImageDecodeResult corrupt(const char* what) {
    return zvimageio::corrupt("gif", "GIF", what);
}

// The rows of an interlaced frame in the order they are stored: every 8th from 0, every 8th from
// 4, every 4th from 2, every 2nd from 1.
size_t interlacedRow(size_t index, size_t height) {
    static constexpr size_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (size_t pass = 0; pass < 4; ++pass) {
        const size_t rows =
            height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (index < rows) return kStart[pass] + index * kStep[pass];
        index -= rows;
    }
    return height; // past the frame
}

} // namespace

ZVImageDecodeResult decodeGIF(const uint8_t* data, size_t size,
                              const ZVImageDecodeOptions& options) {
    MemoryReader input{data, size};
    int error = 0;
    const GIFHandle owned(DGifOpen(&input, onRead, &error), closeGIF);
    GifFileType* gif = owned.get();
    if (!gif) return corrupt(input, error);

    ZVImageDecodeResult result;
    result.format = "gif";
    const auto width = static_cast<size_t>(gif->SWidth);
    const auto height = static_cast<size_t>(gif->SHeight);
    if (width == 0 || height == 0) return corrupt("empty logical screen");
    if (!withinLimit(width, height, 4, options, "GIF", result)) return result;

    // Records up to the first image; of the extensions only the graphic control block counts.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return corrupt(input, gif->Error);
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type == TERMINATE_RECORD_TYPE) return corrupt("no image");
        if (type != EXTENSION_RECORD_TYPE) return corrupt(input, D_GIF_ERR_WRONG_RECORD);
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) return corrupt(input, gif->Error);
        if (code == GRAPHICS_EXT_FUNC_CODE && block) {
            GraphicsControlBlock control;
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }
        while (block) {
            if (DGifGetExtensionNext(gif, &block) != GIF_OK) return corrupt(input, gif->Error);
        }
    }
    if (DGifGetImageDesc(gif) != GIF_OK) return corrupt(input, gif->Error);
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* palette = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!palette || !palette->Colors) return corrupt(input, D_GIF_ERR_NO_COLOR_MAP);
    const auto frameWidth = static_cast<size_t>(frame.Width);
    const auto frameHeight = static_cast<size_t>(frame.Height);
    if (frameWidth == 0 || frameHeight == 0) return corrupt("empty frame");
    // Every pixel of the frame is decoded, also those clipped away: the limit bounds them too.
    if (!withinLimit(frameWidth, frameHeight, 1, options, "GIF", result)) return result;

    // The screen starts clear; the frame is clipped to it. The transparent index and indices past
    // the colour table leave pixels clear.
    ZVPixelFrame pixels = ZVPixelFrame::cleared(width * height * 4);
    std::vector<GifPixelType> line(frameWidth);
    const auto left = static_cast<size_t>(frame.Left), top = static_cast<size_t>(frame.Top);
    const size_t firstX = std::min(left, width), endX = std::min(left + frameWidth, width);
    bool opaque = left == 0 && top == 0 && endX == width && top + frameHeight >= height;
    for (size_t index = 0; index < frameHeight; ++index) {
        const size_t y = top + (frame.Interlace ? interlacedRow(index, frameHeight) : index);
        if (y >= height && !frame.Interlace) break; // the rest is below the screen
        if (DGifGetLine(gif, line.data(), static_cast<int>(frameWidth)) != GIF_OK)
            return corrupt(input, gif->Error);
        if (y >= height) continue;
        uint8_t* out = pixels.data() + (y * width + firstX) * 4;
        for (size_t x = firstX; x < endX; ++x, out += 4) {
            const int colour = line[x - left];
            if (colour == transparent || colour >= palette->ColorCount) {
                opaque = false;
                continue;
            }
            const GifColorType& c = palette->Colors[colour];
            out[0] = c.Red;
            out[1] = c.Green;
            out[2] = c.Blue;
            out[3] = 255;
        }
    }
    CFHolder<CGColorSpace> space(createSpace({}, 3));
    result.image.reset(ZVImageCreate(width, height, space.get(), std::move(pixels), opaque));
    return result;
}

} // namespace zvimageio
