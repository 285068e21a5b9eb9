#include <ZVUIUtil/Platform/CGImageInternal.h>
#include <ZVUIUtil/Platform/Codecs/ImageIOInternal.h>

#include <ZVUIUtil/Platform/CGColorMatching.h>
#include <ZVUIUtil/Platform/ZVICCProfile.h>

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <lcms2.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zvimageio {
namespace {

struct JPEGError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool truncated = false;
    bool sequential = false;    // one scan, rows decoded in order: rowsDecoded counts them
    JDIMENSION rowsDecoded = 0; // rows decoded from data when it ended
    JDIMENSION rows = 0;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void onErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JPEGError*>(cinfo->err);
    cinfo->err->format_message(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings that lose no pixels are dropped. Scan data that ends early, at the end of the file or
// at a marker where data should be, ends the decode: the decoder would fill the rows it lacks.
void onEmitMessage(j_common_ptr cinfo, int level) {
    if (level != -1) return;
    auto* error = reinterpret_cast<JPEGError*>(cinfo->err);
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
        error->truncated = true;
        if (cinfo->is_decompressor) {
            const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
            // One scan of all components: rows come out as their data is read.
            error->sequential = !decompress->progressive_mode &&
                                decompress->comps_in_scan == decompress->num_components;
            error->rowsDecoded = decompress->output_scanline;
            error->rows = decompress->output_height;
        }
        cinfo->err->format_message(cinfo, error->message);
        std::longjmp(error->jump, 1);
    }
}

void onOutputMessage(j_common_ptr) {}

// Every scan is a pass over the whole image, so a small file of many scans costs much time; no
// encoder writes more than a few dozen.
constexpr int kMaxScans = 500;

struct JPEGProgress {
    jpeg_progress_mgr manager;
    JPEGError* error = nullptr;
};

void onProgress(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number <= kMaxScans) return;
    auto* error = reinterpret_cast<JPEGProgress*>(cinfo->progress)->error;
    std::snprintf(error->message, sizeof error->message, "more than %d scans", kMaxScans);
    std::longjmp(error->jump, 1);
}

// As for PNG: what the decode touches lives outside the frame the error path jumps to.
struct JPEGState {
    bool refused = false;
    size_t components = 0; // of the decoded pixels: 1 grey, 4 RGBA or CMYK
    bool cmyk = false;
    bool inverted = false; // Adobe CMYK: 0 is full ink
    int orientation = 1;
    size_t width = 0;
    size_t height = 0;
    std::vector<uint8_t> icc;
    ZVPixelFrame pixels;
    jpeg_progress_mgr* progress = nullptr;
    const ZVImageDecodeOptions* options = nullptr;
    ZVImageDecodeResult* result = nullptr;
};

// The decompressor of one decode, its error and progress managers and its state, destroyed with
// it.
class JPEGDecoder {
public:
    JPEGDecoder(const ZVImageDecodeOptions& options, ZVImageDecodeResult& result) {
        state.options = &options;
        state.result = &result;
        cinfo.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = onErrorExit;
        error.manager.emit_message = onEmitMessage;
        error.manager.output_message = onOutputMessage;
        progress.manager.progress_monitor = onProgress;
        progress.error = &error;
        state.progress = &progress.manager;
    }
    ~JPEGDecoder() { jpeg_destroy_decompress(&cinfo); }
    JPEGDecoder(const JPEGDecoder&) = delete;
    JPEGDecoder& operator=(const JPEGDecoder&) = delete;

    // The result for data that failed.
    ZVImageDecodeResult failed() const {
        if (!error.truncated) return corrupt("jpeg", "JPEG", error.message);
        if (error.sequential && error.rows > 0)
            return truncated("jpeg", "JPEG",
                             std::to_string(error.rowsDecoded) + " of " +
                                 std::to_string(error.rows) + " rows decoded");
        return truncated("jpeg", "JPEG");
    }

    jpeg_decompress_struct cinfo;
    JPEGError error;
    JPEGProgress progress;
    JPEGState state;
};

// Reads the header and chooses the output; false when libjpeg reported an error, true with
// `refused` set over the limit.
bool readHeader(jpeg_decompress_struct& cinfo, JPEGError& error, const uint8_t* data, size_t size,
                JPEGState& state) {
    if (setjmp(error.jump)) return false;
    jpeg_create_decompress(&cinfo); // clears all but the error manager
    cinfo.progress = state.progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    state.cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (!withinLimit(cinfo.image_width, cinfo.image_height, gray ? 2 : 4, *state.options, "JPEG",
                     *state.result)) {
        state.refused = true;
        return true;
    }
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 &&
            std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            state.orientation = exifOrientation(m->data + 6, m->data_length - 6);
            break;
        }
    }
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    if (jpeg_read_icc_profile(&cinfo, &icc, &iccLength) && icc) {
        const std::unique_ptr<JOCTET, void (*)(void*)> owned(icc, std::free);
        state.icc.assign(icc, icc + iccLength);
    }
    state.inverted = state.cmyk && cinfo.saw_Adobe_marker;
    cinfo.out_color_space = gray ? JCS_GRAYSCALE : state.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    return true;
}

// Starts the decompression (which reads every scan of a progressive file); false when libjpeg
// reported an error.
bool start(jpeg_decompress_struct& cinfo, JPEGError& error, JPEGState& state) {
    if (setjmp(error.jump)) return false;
    jpeg_start_decompress(&cinfo);
    state.width = cinfo.output_width;
    state.height = cinfo.output_height;
    state.components = static_cast<size_t>(cinfo.output_components);
    return true;
}

// Decodes every row into `state.pixels` and finishes; false when libjpeg reported an error.
bool readImage(jpeg_decompress_struct& cinfo, JPEGError& error, JPEGState& state) {
    if (setjmp(error.jump)) return false;
    const size_t rowBytes = state.width * state.components;
    state.pixels = ZVPixelFrame(rowBytes * state.height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = state.pixels.data() + cinfo.output_scanline * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool readJPEGRow(jpeg_decompress_struct& cinfo, JPEGError& error, JSAMPROW row) {
    if (setjmp(error.jump)) return false;
    jpeg_read_scanlines(&cinfo, &row, 1);
    return true;
}

bool readEnd(jpeg_decompress_struct& cinfo, JPEGError& error) {
    if (setjmp(error.jump)) return false;
    jpeg_finish_decompress(&cinfo);
    return true;
}

// CMYK pixels to opaque RGBA: with the CMYK profile into sRGB, else by the ink model.
class CMYKConverter {
public:
    CMYKConverter(const std::vector<uint8_t>& icc, bool inverted) : inverted_(inverted) {
        if (ZVColorProfileModel(icc) != kCGColorSpaceModelCMYK) return;
        const auto& srgbBytes = ZVBuiltInSRGBProfileData();
        cmsHPROFILE input =
            cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
        cmsHPROFILE output =
            cmsOpenProfileFromMem(srgbBytes.data(), static_cast<cmsUInt32Number>(srgbBytes.size()));
        transform_ =
            input && output
                ? cmsCreateTransform(input, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, output,
                                     TYPE_RGBA_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE)
                : nullptr;
        if (input) cmsCloseProfile(input);
        if (output) cmsCloseProfile(output);
    }
    ~CMYKConverter() {
        if (transform_) cmsDeleteTransform(transform_);
    }
    CMYKConverter(const CMYKConverter&) = delete;
    CMYKConverter& operator=(const CMYKConverter&) = delete;

    // The space of the converted pixels: the built-in sRGB space or device RGB.
    [[nodiscard]] CGColorSpaceRef createSpace() const {
        return transform_ ? ZVColorSpaceCreateSRGB() : CGColorSpaceCreateDeviceRGB();
    }
    // `count` CMYK pixels of `cmyk` as RGBA into `rgba`.
    void convert(const uint8_t* cmyk, uint8_t* rgba, size_t count) const {
        if (transform_) {
            cmsDoTransform(transform_, cmyk, rgba, static_cast<cmsUInt32Number>(count));
            for (size_t i = 0; i < count; ++i)
                rgba[i * 4 + 3] = 255;
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = cmyk + i * 4;
            const unsigned k = inverted_ ? p[3] : 255u - p[3];
            for (size_t c = 0; c < 3; ++c) {
                const unsigned ink = inverted_ ? p[c] : 255u - p[c];
                rgba[i * 4 + c] = static_cast<uint8_t>((ink * k + 127) / 255);
            }
            rgba[i * 4 + 3] = 255;
        }
    }

private:
    bool inverted_;
    cmsHTRANSFORM transform_ = nullptr;
};

// The rows of a JPEG file in the layout of the frame decoder's image: grey and alpha, or RGBA.
class JPEGRows final : public ZVImageRowSource {
public:
    JPEGRows(std::unique_ptr<JPEGDecoder> decoder, std::unique_ptr<CMYKConverter> cmyk,
             CGColorSpaceRef space)
        : ZVImageRowSource(decoder->state.width, decoder->state.height, decoder->state.orientation,
                           space, true, "jpeg"),
          decoder_(std::move(decoder)), cmyk_(std::move(cmyk)) {
        if (decoder_->state.components != 4 || cmyk_)
            decoded_.resize(width() * decoder_->state.components);
    }

private:
    bool decodeRow(uint8_t* row) override {
        JPEGDecoder& d = *decoder_;
        if (!readJPEGRow(d.cinfo, d.error, decoded_.empty() ? row : decoded_.data())) return false;
        if (cmyk_) {
            cmyk_->convert(decoded_.data(), row, width());
        } else if (!decoded_.empty()) { // grey to grey, alpha
            for (size_t x = 0; x < width(); ++x) {
                row[x * 2] = decoded_[x];
                row[x * 2 + 1] = 255;
            }
        }
        return true;
    }
    ZVImageDecodeResult decodeEnd(bool rowsDecoded) override {
        JPEGDecoder& d = *decoder_;
        if (!rowsDecoded || !readEnd(d.cinfo, d.error)) return d.failed();
        ZVImageDecodeResult result;
        result.format = "jpeg";
        return result;
    }

    std::unique_ptr<JPEGDecoder> decoder_;
    std::unique_ptr<CMYKConverter> cmyk_;
    std::vector<uint8_t> decoded_; // a row as libjpeg gives it, unless it is the stored form
};

} // namespace

ZVImageDecodeResult decodeJPEG(const uint8_t* data, size_t size,
                               const ZVImageDecodeOptions& options) {
    ZVImageDecodeResult result;
    result.format = "jpeg";
    JPEGDecoder decoder(options, result);
    JPEGState& state = decoder.state;
    const bool ok = readHeader(decoder.cinfo, decoder.error, data, size, state) &&
                    (state.refused || (start(decoder.cinfo, decoder.error, state) &&
                                       readImage(decoder.cinfo, decoder.error, state)));
    if (state.refused) return result;
    if (!ok) return decoder.failed();
    result.orientation = state.orientation;
    if (state.cmyk) {
        const CMYKConverter converter(state.icc, state.inverted);
        std::vector<uint8_t> rgba(state.width * state.height * 4);
        for (size_t y = 0; y < state.height; ++y)
            converter.convert(state.pixels.data() + y * state.width * 4,
                              rgba.data() + y * state.width * 4, state.width);
        CFHolder<CGColorSpace> space(converter.createSpace());
        result.image.reset(
            ZVImageCreate(state.width, state.height, space.get(), std::move(rgba), true));
        return result;
    }
    if (state.components == 1) { // grey to grey, alpha
        ZVPixelFrame ga(state.pixels.size() * 2);
        for (size_t i = 0; i < state.pixels.size(); ++i) {
            ga[i * 2] = state.pixels[i];
            ga[i * 2 + 1] = 255;
        }
        state.pixels.swap(ga);
    }
    CFHolder<CGColorSpace> space(createSpace(state.icc, state.components == 1 ? 1 : 3));
    result.image.reset(
        ZVImageCreate(state.width, state.height, space.get(), std::move(state.pixels), true));
    return result;
}

std::unique_ptr<ZVImageRowSource> openJPEGRows(const uint8_t* data, size_t size,
                                               const ZVImageDecodeOptions& options) {
    ZVImageDecodeResult result;
    auto decoder = std::make_unique<JPEGDecoder>(options, result);
    JPEGState& state = decoder->state;
    if (!readHeader(decoder->cinfo, decoder->error, data, size, state) || state.refused ||
        state.orientation > 2 || !start(decoder->cinfo, decoder->error, state))
        return nullptr;
    state.options = nullptr; // the header's alone
    state.result = nullptr;
    std::unique_ptr<CMYKConverter> cmyk;
    CFHolder<CGColorSpace> space;
    if (state.cmyk) {
        cmyk = std::make_unique<CMYKConverter>(state.icc, state.inverted);
        space.reset(cmyk->createSpace());
    } else {
        space.reset(createSpace(state.icc, state.components == 1 ? 1 : 3));
    }
    return std::make_unique<JPEGRows>(std::move(decoder), std::move(cmyk), space.get());
}

} // namespace zvimageio
