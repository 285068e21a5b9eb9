#include <ZVUIUtil/Platform/CGImageInternal.h>
#include <ZVUIUtil/Platform/Codecs/ImageIOInternal.h>
#include <ZVUIUtil/Platform/ZVPixelBuffer.h>

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace zvimageio {
namespace {

ZVImageDecodeResult fromStatus(VP8StatusCode status, const char* what) {
    return status == VP8_STATUS_NOT_ENOUGH_DATA ? truncated("webp", "WebP")
                                                : corrupt("webp", "WebP", what);
}

// What the header and the container say before any pixel is decoded.
struct WebPHeader {
    WebPBitstreamFeatures features;
    size_t width = 0;
    size_t height = 0;
    std::vector<uint8_t> icc;
    int orientation = 1;
    bool whole = false; // the demuxer takes the container: none of its chunks is cut short
};

// The ICC profile and EXIF orientation of the container, when it has them; false when the
// demuxer refuses the container.
bool readMetadata(const WebPData& data, std::vector<uint8_t>& icc, int& orientation) {
    const std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> owned(WebPDemux(&data),
                                                                     WebPDemuxDelete);
    WebPDemuxer* demux = owned.get();
    if (!demux) return false;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        icc.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        const uint8_t* bytes = chunk.chunk.bytes;
        size_t size = chunk.chunk.size;
        if (size > 6 && std::memcmp(bytes, "Exif\0\0", 6) == 0) {
            bytes += 6;
            size -= 6;
        }
        orientation = exifOrientation(bytes, size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    return true;
}

// The header of the data under the limit, with its metadata; false with the failure in `result`.
bool readHeader(const uint8_t* data, size_t size, const ZVImageDecodeOptions& options,
                WebPHeader& header, ZVImageDecodeResult& result) {
    const VP8StatusCode status = WebPGetFeatures(data, size, &header.features);
    if (status != VP8_STATUS_OK) {
        result = fromStatus(status, "bad header");
        return false;
    }
    result.format = "webp";
    header.width = static_cast<size_t>(header.features.width);
    header.height = static_cast<size_t>(header.features.height);
    if (!withinLimit(header.width, header.height, 4, options, "WebP", result)) return false;
    header.whole = readMetadata(WebPData{data, size}, header.icc, header.orientation);
    return true;
}

// A still image's decoding into `pixels` (width × height × 4 bytes), premultiplied RGBA; the
// frame and the rows both decode so, for the same bytes.
void configure(WebPDecoderConfig& config, const WebPHeader& header, ZVPixelFrame& pixels) {
    if (!WebPInitDecoderConfig(&config)) throw std::bad_alloc();
    config.output.colorspace = MODE_rgbA; // premultiplied
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels.data();
    config.output.u.RGBA.stride = static_cast<int>(header.width * 4);
    config.output.u.RGBA.size = pixels.size();
}

// The rows of a still image from libwebp's incremental decoder, fed the data a chunk at a time.
// It writes into a buffer of the whole image, so the rows already read give their pages back to
// the system as they pass: only the rows decoded and not yet read, a few megabytes, stay resident.
// The incremental decoder refuses some damaged data that a whole decode takes (libwebp's own
// tools disagree so too); the rows then go on from a whole decode, as the frame decoder makes it.
class WebPRows final : public ZVImageRowSource {
public:
    WebPRows(const uint8_t* data, size_t size, const ZVImageDecodeOptions& options,
             const WebPHeader& header, CGColorSpaceRef space)
        : ZVImageRowSource(header.width, header.height, header.orientation, space,
                           !header.features.has_alpha, "webp"),
          data_(data), size_(size),
          chunkBytes_(std::max(kLeastChunkBytes, size / header.height * kRowsPerChunk)),
          options_(options), pixels_(header.width * header.height * 4) {
        configure(config_, header, pixels_);
        decoder_.reset(WebPIDecode(nullptr, 0, &config_));
        if (!decoder_) throw std::bad_alloc();
    }

private:
    // The decoder is fed about kRowsPerChunk rows' worth of the data at a time (their share of
    // the file), so that the rows decoded and not yet read stay few however well it compresses.
    static constexpr size_t kRowsPerChunk = 64, kLeastChunkBytes = 1024;
    // Read rows go back in spans of this much, well above the page (ZVReleasePages' least).
    static constexpr size_t kReleaseBytes = 8 << 20;

    bool decodeRow(uint8_t* row) override {
        const size_t y = rowsRead(), rowBytes = width() * 4;
        while (!whole_.image && decodedRows_ <= y)
            if (!feed() && !decodeWhole()) return false;
        if (whole_.image) {
            CGImageRef image = whole_.image.get();
            std::memcpy(row, ZVImageGetPixels(image) + y * CGImageGetBytesPerRow(image), rowBytes);
            return true;
        }
        std::memcpy(row, pixels_.data() + y * rowBytes, rowBytes);
        if ((y + 1 - releasedRows_) * rowBytes >= kReleaseBytes) {
            ZVReleasePages(pixels_.data() + releasedRows_ * rowBytes,
                           (y + 1 - releasedRows_) * rowBytes);
            releasedRows_ = y + 1;
        }
        return true;
    }
    // Gives the decoder the next chunk of the data; false when it has ended (done, failed, or
    // suspended at the end of the data).
    bool feed() {
        if (status_ != VP8_STATUS_SUSPENDED || given_ == size_) return false;
        given_ = std::min(size_, given_ + chunkBytes_);
        status_ = WebPIUpdate(decoder_.get(), data_, given_);
        int lastY = 0;
        if (WebPIDecGetRGB(decoder_.get(), &lastY, nullptr, nullptr, nullptr))
            decodedRows_ = static_cast<size_t>(lastY);
        return true;
    }
    // The frame decoder's result for the data in `whole_`, in place of the incremental decoder;
    // whether it has the image. The rows decoded before are the same: the same decoding of the
    // same bytes.
    bool decodeWhole() {
        decoder_.reset();
        pixels_ = ZVPixelFrame();
        whole_ = decodeWebP(data_, size_, options_);
        wholeDecoded_ = true;
        return static_cast<bool>(whole_.image);
    }
    ZVImageDecodeResult decodeEnd(bool rowsDecoded) override {
        while (rowsDecoded && !wholeDecoded_ && feed()) // the data after the last row
            continue;
        // Data cut short only suspends the incremental decoder: the frame decoder names the
        // failure, as it does without rows.
        if (!wholeDecoded_ && !(rowsDecoded && status_ == VP8_STATUS_OK)) decodeWhole();
        ZVImageDecodeResult result = std::move(whole_);
        result.image.reset();
        if (!wholeDecoded_) result.format = "webp";
        return result;
    }

    const uint8_t* data_;
    size_t size_;
    size_t chunkBytes_;
    ZVImageDecodeOptions options_;
    ZVPixelFrame pixels_;
    WebPDecoderConfig config_; // the decoder keeps pointers into it
    std::unique_ptr<WebPIDecoder, void (*)(WebPIDecoder*)> decoder_{nullptr, WebPIDelete};
    VP8StatusCode status_ = VP8_STATUS_SUSPENDED;
    size_t given_ = 0;        // bytes of the data the decoder has seen
    size_t decodedRows_ = 0;  // rows the decoder has written
    size_t releasedRows_ = 0; // rows whose pages went back
    bool wholeDecoded_ = false;
    ZVImageDecodeResult whole_; // the frame decoder's, once wholeDecoded_
};

} // namespace

ZVImageDecodeResult decodeWebP(const uint8_t* data, size_t size,
                               const ZVImageDecodeOptions& options) {
    ZVImageDecodeResult result;
    WebPHeader header;
    if (!readHeader(data, size, options, header, result)) return result;
    result.orientation = header.orientation;
    const size_t width = header.width, height = header.height;
    ZVPixelFrame pixels(width * height * 4);

    if (header.features.has_animation) {
        const WebPData webpData{data, size};
        WebPAnimDecoderOptions animOptions;
        if (!WebPAnimDecoderOptionsInit(&animOptions)) throw std::bad_alloc();
        animOptions.color_mode = MODE_rgbA;
        animOptions.use_threads = 0;
        WebPAnimDecoder* decoder = WebPAnimDecoderNew(&webpData, &animOptions);
        if (!decoder) return fromStatus(VP8_STATUS_BITSTREAM_ERROR, "bad animation");
        WebPAnimInfo info;
        uint8_t* frame = nullptr;
        int timestamp = 0;
        const bool ok = WebPAnimDecoderGetInfo(decoder, &info) && info.canvas_width == width &&
                        info.canvas_height == height &&
                        WebPAnimDecoderGetNext(decoder, &frame, &timestamp) && frame;
        if (ok) std::memcpy(pixels.data(), frame, pixels.size());
        WebPAnimDecoderDelete(decoder);
        if (!ok) return fromStatus(VP8_STATUS_BITSTREAM_ERROR, "first frame does not decode");
    } else {
        WebPDecoderConfig config;
        configure(config, header, pixels);
        const VP8StatusCode decoded = WebPDecode(data, size, &config);
        WebPFreeDecBuffer(&config.output);
        if (decoded != VP8_STATUS_OK) return fromStatus(decoded, "bitstream does not decode");
    }

    bool opaque = true;
    for (size_t i = 3; i < pixels.size() && opaque; i += 4)
        opaque = pixels[i] == 255;
    CFHolder<CGColorSpace> space(createSpace(header.icc, 3));
    result.image.reset(ZVImageCreate(width, height, space.get(), std::move(pixels), opaque));
    return result;
}

std::unique_ptr<ZVImageRowSource> openWebPRows(const uint8_t* data, size_t size,
                                               const ZVImageDecodeOptions& options) {
    ZVImageDecodeResult result;
    WebPHeader header;
    // A container cut short is left to the frame decoder: the incremental decoder would take
    // its rows as far as they go.
    if (!readHeader(data, size, options, header, result) || !header.whole ||
        header.features.has_animation || header.orientation > 2)
        return nullptr;
    const CFHolder<CGColorSpace> space(createSpace(header.icc, 3));
    return std::make_unique<WebPRows>(data, size, options, header, space.get());
}

} // namespace zvimageio
