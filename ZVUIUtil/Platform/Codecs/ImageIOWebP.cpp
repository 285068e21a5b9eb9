#include <ZVUIUtil/Platform/CGImageInternal.h>
#include <ZVUIUtil/Platform/Codecs/ImageIOInternal.h>

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

namespace zvimageio {
namespace {

ZVImageDecodeResult fromStatus(VP8StatusCode status, const char* what) {
    return status == VP8_STATUS_NOT_ENOUGH_DATA ? truncated("webp", "WebP")
                                                : corrupt("webp", "WebP", what);
}

// The ICC profile and EXIF orientation of the container, when it has them.
void readMetadata(const WebPData& data, std::vector<uint8_t>& icc, int& orientation) {
    const std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> owned(WebPDemux(&data),
                                                                     WebPDemuxDelete);
    WebPDemuxer* demux = owned.get();
    if (!demux) return;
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
}

} // namespace

ZVImageDecodeResult decodeWebP(const uint8_t* data, size_t size,
                               const ZVImageDecodeOptions& options) {
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(data, size, &features);
    if (status != VP8_STATUS_OK) return fromStatus(status, "bad header");
    ZVImageDecodeResult result;
    result.format = "webp";
    const auto width = static_cast<size_t>(features.width);
    const auto height = static_cast<size_t>(features.height);
    if (!withinLimit(width, height, 4, options, "WebP", result)) return result;

    const WebPData webpData{data, size};
    std::vector<uint8_t> icc;
    readMetadata(webpData, icc, result.orientation);
    ZVPixelFrame pixels(width * height * 4);

    if (features.has_animation) {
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
        if (!WebPInitDecoderConfig(&config)) throw std::bad_alloc();
        config.output.colorspace = MODE_rgbA; // premultiplied
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = pixels.data();
        config.output.u.RGBA.stride = static_cast<int>(width * 4);
        config.output.u.RGBA.size = pixels.size();
        const VP8StatusCode decoded = WebPDecode(data, size, &config);
        WebPFreeDecBuffer(&config.output);
        if (decoded != VP8_STATUS_OK) return fromStatus(decoded, "bitstream does not decode");
    }

    bool opaque = true;
    for (size_t i = 3; i < pixels.size() && opaque; i += 4)
        opaque = pixels[i] == 255;
    CFHolder<CGColorSpace> space(createSpace(icc, 3));
    result.image.reset(ZVImageCreate(width, height, space.get(), std::move(pixels), opaque));
    return result;
}

} // namespace zvimageio
