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

// Returns false when libpng reported an error. No C++ object with a destructor lives here.
bool run(png_structp png, png_infop info, PNGState& state) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &state, onRead);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
    const bool gray = (type & PNG_COLOR_MASK_COLOR) == 0;
    state.channels = gray ? 1 : 3;
    if (!withinLimit(width, height, state.channels + 1, *state.options, "PNG", *state.result)) {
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
    if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != state.channels + 1 || png_get_bit_depth(png, info) != 8)
        png_error(png, "unexpected pixel layout");

    const size_t rowBytes = static_cast<size_t>(width) * (state.channels + 1);
    state.pixels = ZVPixelFrame(rowBytes * height);
    state.rows.resize(height);
    for (size_t y = 0; y < height; ++y)
        state.rows[y] = state.pixels.data() + y * rowBytes;
    png_read_image(png, state.rows.data());
    png_read_end(png, nullptr); // a file without its end is truncated
    return true;
}

} // namespace

ZVImageDecodeResult decodePNG(const uint8_t* data, size_t size,
                              const ZVImageDecodeOptions& options) {
    ZVImageDecodeResult result;
    result.format = "png";
    PNGState state;
    state.input.data = data;
    state.input.size = size;
    state.options = &options;
    state.result = &result;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::bad_alloc();
    }
    bool ok = false;
    try {
        ok = run(png, info, state);
    } catch (...) { // std::bad_alloc from the pixel storage
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);

    if (state.refused) return result;
    if (!ok) {
        return state.input.endedEarly ? truncated("png", "PNG")
                                      : corrupt("png", "PNG", state.message);
    }
    const bool opaque = premultiply(state.pixels, state.channels);
    CFHolder<CGColorSpace> space(createSpace(state.icc, state.channels));
    result.image.reset(ZVImageCreate(width, height, space.get(), std::move(state.pixels), opaque));
    return result;
}

} // namespace zvimageio
