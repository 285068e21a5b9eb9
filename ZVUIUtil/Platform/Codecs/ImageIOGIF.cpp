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

// The first frame of a GIF file on its logical screen, decoded a line at a time.
class GIFDecoder {
public:
    GIFDecoder(const uint8_t* data, size_t size) : input_{data, size} {}

    // Reads up to the first frame's pixels: ok, or why the file fails or is refused.
    ZVImageDecodeResult open(const ZVImageDecodeOptions& options) {
        int error = 0;
        gif_.reset(DGifOpen(&input_, onRead, &error));
        GifFileType* gif = gif_.get();
        if (!gif) return corrupt(input_, error);

        ZVImageDecodeResult result;
        result.format = "gif";
        width_ = static_cast<size_t>(gif->SWidth);
        height_ = static_cast<size_t>(gif->SHeight);
        if (width_ == 0 || height_ == 0) return corrupt("empty logical screen");
        if (!withinLimit(width_, height_, 4, options, "GIF", result)) return result;

        // Records up to the first image; of the extensions only the graphic control block counts.
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif, &type) != GIF_OK) return corrupt(input_, gif->Error);
            if (type == IMAGE_DESC_RECORD_TYPE) break;
            if (type == TERMINATE_RECORD_TYPE) return corrupt("no image");
            if (type != EXTENSION_RECORD_TYPE) return corrupt(input_, D_GIF_ERR_WRONG_RECORD);
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return corrupt(input_, gif->Error);
            if (code == GRAPHICS_EXT_FUNC_CODE && block) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparent_ = control.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return corrupt(input_, gif->Error);
            }
        }
        if (DGifGetImageDesc(gif) != GIF_OK) return corrupt(input_, gif->Error);
        const GifImageDesc& frame = gif->Image;
        palette_ = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!palette_ || !palette_->Colors) return corrupt(input_, D_GIF_ERR_NO_COLOR_MAP);
        frameWidth_ = static_cast<size_t>(frame.Width);
        frameHeight_ = static_cast<size_t>(frame.Height);
        if (frameWidth_ == 0 || frameHeight_ == 0) return corrupt("empty frame");
        // Every pixel of the frame is decoded, also those clipped away: the limit bounds them too.
        if (!withinLimit(frameWidth_, frameHeight_, 1, options, "GIF", result)) return result;
        interlaced_ = frame.Interlace;
        left_ = static_cast<size_t>(frame.Left);
        top_ = static_cast<size_t>(frame.Top);
        firstX_ = std::min(left_, width_);
        endX_ = std::min(left_ + frameWidth_, width_);
        line_.resize(frameWidth_);
        return result;
    }

    size_t width() const { return width_; }
    size_t height() const { return height_; }
    size_t top() const { return top_; }
    size_t frameHeight() const { return frameHeight_; }
    bool interlaced() const { return interlaced_; }
    // Whether the frame covers the screen.
    bool coversScreen() const {
        return left_ == 0 && top_ == 0 && endX_ == width_ && top_ + frameHeight_ >= height_;
    }

    // Decodes the frame's next line onto `screenRow` (RGBA, the screen's width), clipped to the
    // screen, or only reads it for a row past the screen (null); a pixel left clear makes
    // `opaque` false. The transparent index and indices past the colour table leave pixels
    // clear. False, with the failure in `failure`, when the data fails.
    bool readLine(uint8_t* screenRow, bool& opaque) {
        GifFileType* gif = gif_.get();
        if (DGifGetLine(gif, line_.data(), static_cast<int>(frameWidth_)) != GIF_OK) {
            failure = corrupt(input_, gif->Error);
            return false;
        }
        if (!screenRow) return true;
        uint8_t* out = screenRow + firstX_ * 4;
        for (size_t x = firstX_; x < endX_; ++x, out += 4) {
            const int colour = line_[x - left_];
            if (colour == transparent_ || colour >= palette_->ColorCount) {
                opaque = false;
                continue;
            }
            const GifColorType& c = palette_->Colors[colour];
            out[0] = c.Red;
            out[1] = c.Green;
            out[2] = c.Blue;
            out[3] = 255;
        }
        return true;
    }

    ZVImageDecodeResult failure;

private:
    MemoryReader input_;
    GIFHandle gif_{nullptr, closeGIF};
    size_t width_ = 0, height_ = 0;
    int transparent_ = NO_TRANSPARENT_COLOR;
    const ColorMapObject* palette_ = nullptr;
    size_t frameWidth_ = 0, frameHeight_ = 0;
    bool interlaced_ = false;
    size_t left_ = 0, top_ = 0, firstX_ = 0, endX_ = 0;
    std::vector<GifPixelType> line_;
};

// The rows of a GIF file whose first frame is not interlaced.
class GIFRows final : public ZVImageRowSource {
public:
    GIFRows(std::unique_ptr<GIFDecoder> decoder, CGColorSpaceRef space)
        : ZVImageRowSource(decoder->width(), decoder->height(), 1, space, false, "gif"),
          decoder_(std::move(decoder)) {}

private:
    bool decodeRow(uint8_t* row) override {
        std::memset(row, 0, width() * 4);
        const size_t y = rowsRead();
        if (y < decoder_->top() || y - decoder_->top() >= decoder_->frameHeight()) return true;
        bool opaque = true;
        return decoder_->readLine(row, opaque);
    }
    ZVImageDecodeResult decodeEnd(bool rowsDecoded) override {
        if (!rowsDecoded) return std::move(decoder_->failure);
        ZVImageDecodeResult result;
        result.format = "gif";
        return result;
    }

    std::unique_ptr<GIFDecoder> decoder_;
};

} // namespace

ZVImageDecodeResult decodeGIF(const uint8_t* data, size_t size,
                              const ZVImageDecodeOptions& options) {
    GIFDecoder decoder(data, size);
    ZVImageDecodeResult result = decoder.open(options);
    if (!result) return result;
    const size_t width = decoder.width(), height = decoder.height();

    // The screen starts clear; the frame is clipped to it.
    ZVPixelFrame pixels = ZVPixelFrame::cleared(width * height * 4);
    bool opaque = decoder.coversScreen();
    const size_t frameHeight = decoder.frameHeight();
    for (size_t index = 0; index < frameHeight; ++index) {
        const size_t y =
            decoder.top() + (decoder.interlaced() ? interlacedRow(index, frameHeight) : index);
        if (y >= height && !decoder.interlaced()) break; // the rest is below the screen
        if (!decoder.readLine(y < height ? pixels.data() + y * width * 4 : nullptr, opaque))
            return std::move(decoder.failure);
    }
    CFHolder<CGColorSpace> space(createSpace({}, 3));
    result.image.reset(ZVImageCreate(width, height, space.get(), std::move(pixels), opaque));
    return result;
}

std::unique_ptr<ZVImageRowSource> openGIFRows(const uint8_t* data, size_t size,
                                              const ZVImageDecodeOptions& options) {
    auto decoder = std::make_unique<GIFDecoder>(data, size);
    if (!decoder->open(options) || decoder->interlaced()) return nullptr;
    const CFHolder<CGColorSpace> space(createSpace({}, 3));
    return std::make_unique<GIFRows>(std::move(decoder), space.get());
}

} // namespace zvimageio
