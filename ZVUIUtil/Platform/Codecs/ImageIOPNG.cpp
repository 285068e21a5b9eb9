#include <ZVUIUtil/Platform/CGImageInternal.h>
#include <ZVUIUtil/Platform/Codecs/ImageIOInternal.h>

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace zvimageio {
namespace {

// Everything the decode touches lives here, outside the frame that libpng's error path jumps
// back to, so that the jump skips no C++ object.
struct PNGState {
    MemoryReader input;
    char message[200] = {};
    bool refused = false; // over the limit; `result` says why
    size_t channels = 0;  // colour components: 1 or 3
    bool interlaced = false;
    bool opaque = false; // no alpha channel and no tRNS chunk
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<uint8_t> icc;
    ZVPixelFrame pixels;
    std::vector<png_bytep> rows;
    const ZVImageDecodeOptions* options = nullptr;
    ZVImageDecodeResult* result = nullptr;
};

void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PNGState*>(png_get_error_ptr(png));
    if (!state->message[0]) std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep out, size_t length) {
    auto* state = static_cast<PNGState*>(png_get_io_ptr(png));
    if (state->input.read(out, length) < length) png_error(png, "data ends early");
}

// The read structures of one decode, with its state, destroyed with it.
class PNGDecoder {
public:
    PNGDecoder(const uint8_t* data, size_t size, const ZVImageDecodeOptions& options,
               ZVImageDecodeResult& result) {
        state.input.data = data;
        state.input.size = size;
        state.options = &options;
        state.result = &result;
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
        info = png ? png_create_info_struct(png) : nullptr;
        if (!info) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            throw std::bad_alloc();
        }
    }
    ~PNGDecoder() { png_destroy_read_struct(&png, &info, nullptr); }
    PNGDecoder(const PNGDecoder&) = delete;
    PNGDecoder& operator=(const PNGDecoder&) = delete;

    // The result for data that failed.
    ZVImageDecodeResult failed() const {
        return state.input.endedEarly ? truncated("png", "PNG")
                                      : corrupt("png", "PNG", state.message);
    }

    PNGState state;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Reads the header and sets the transforms to 8-bit pixels with alpha last; false when libpng
// reported an error, true with `refused` set over the limit. No C++ object with a destructor
// lives here.
bool readHeader(png_structp png, png_infop info, PNGState& state) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &state, onRead);
    png_read_info(png, info);
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &state.width, &state.height, &depth, &type, &interlace, nullptr,
                 nullptr);
    const bool gray = (type & PNG_COLOR_MASK_COLOR) == 0;
    state.channels = gray ? 1 : 3;
    state.interlaced = interlace != PNG_INTERLACE_NONE;
    if (!withinLimit(state.width, state.height, state.channels + 1, *state.options, "PNG",
                     *state.result)) {
        state.refused = true;
        return true;
    }
    png_charp name = nullptr;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    int compression = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) && profile)
        state.icc.assign(profile, profile + profileLength);

    png_set_expand(png); // palette to RGB, low depths to 8 bits, tRNS to alpha
    if (depth == 16) png_set_scale_16(png);
    state.opaque = (type & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS);
    if (state.opaque) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != state.channels + 1 || png_get_bit_depth(png, info) != 8)
        png_error(png, "unexpected pixel layout");
    return true;
}

// Decodes every row into `state.pixels` and reads the end; false when libpng reported an error.
bool readImage(png_structp png, PNGState& state) {
    if (setjmp(png_jmpbuf(png))) return false;
    const size_t rowBytes = static_cast<size_t>(state.width) * (state.channels + 1);
    state.pixels = ZVPixelFrame(rowBytes * state.height);
    state.rows.resize(state.height);
    for (size_t y = 0; y < state.height; ++y)
        state.rows[y] = state.pixels.data() + y * rowBytes;
    png_read_image(png, state.rows.data());
    png_read_end(png, nullptr); // a file without its end is truncated
    return true;
}

bool readPNGRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

bool readEnd(png_structp png) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_end(png, nullptr);
    return true;
}

// The rows of a PNG file without interlacing, premultiplied as they are read.
class PNGRows final : public ZVImageRowSource {
public:
    PNGRows(std::unique_ptr<PNGDecoder> decoder, CGColorSpaceRef space)
        : ZVImageRowSource(decoder->state.width, decoder->state.height, 1, space,
                           decoder->state.opaque, "png"),
          decoder_(std::move(decoder)) {}

private:
    bool decodeRow(uint8_t* row) override {
        if (!readPNGRow(decoder_->png, row)) return false;
        if (!opaque()) premultiplyRow(row, width(), decoder_->state.channels);
        return true;
    }
    ZVImageDecodeResult decodeEnd(bool rowsDecoded) override {
        if (!rowsDecoded || !readEnd(decoder_->png)) return decoder_->failed();
        ZVImageDecodeResult result;
        result.format = "png";
        return result;
    }

    std::unique_ptr<PNGDecoder> decoder_;
};

} // namespace

ZVImageDecodeResult decodePNG(const uint8_t* data, size_t size,
                              const ZVImageDecodeOptions& options) {
    ZVImageDecodeResult result;
    result.format = "png";
    PNGDecoder decoder(data, size, options, result);
    PNGState& state = decoder.state;
    const bool ok = readHeader(decoder.png, decoder.info, state) &&
                    (state.refused || readImage(decoder.png, state));
    if (state.refused) return result;
    if (!ok) return decoder.failed();
    const bool opaque = premultiply(state.pixels, state.channels);
    CFHolder<CGColorSpace> space(createSpace(state.icc, state.channels));
    result.image.reset(
        ZVImageCreate(state.width, state.height, space.get(), std::move(state.pixels), opaque));
    return result;
}

std::unique_ptr<ZVImageRowSource> openPNGRows(const uint8_t* data, size_t size,
                                              const ZVImageDecodeOptions& options) {
    ZVImageDecodeResult result;
    auto decoder = std::make_unique<PNGDecoder>(data, size, options, result);
    PNGState& state = decoder->state;
    if (!readHeader(decoder->png, decoder->info, state) || state.refused || state.interlaced)
        return nullptr;
    state.options = nullptr; // the header's alone
    state.result = nullptr;
    const CFHolder<CGColorSpace> space(createSpace(state.icc, state.channels));
    return std::make_unique<PNGRows>(std::move(decoder), space.get());
}

} // namespace zvimageio
