// The floor for the corpus run of zvui analyze: decodes each file at full size and box-filters the
// decoded pixels to 22 x 22, each output cell the plain average of the source pixels that fall in
// it, so every pixel is read once and nothing else is done. By default the library's decoders
// (PNG, JPEG, WebP, GIF, AVIF) decode each image into its frame, which is then filtered. With
// --stream, rows go into the filter as the codec gives them, without a frame: libjpeg's scanlines,
// libpng's rows (of non-interlaced files) and libwebp's incremental rows (of still images, into
// one buffer of the image); the rest take the frame path. Streamed pixels are not premultiplied.
// Usage: zvui_decode_only [--jobs N] [--stream] FILE...
#include <ZVUIUtil/Platform/ImageIO.h>

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kSide = 22;
constexpr size_t kMaxComponents = 4;

// The 22 x 22 area average of an image's components, fed a row at a time, rounded down. Source
// column x falls in cell column x * 22 / width, and rows likewise.
class BoxFilter {
public:
    BoxFilter(size_t width, size_t height, size_t components)
        : height_(height), components_(components), cellOfColumn_(width) {
        for (size_t x = 0; x < width; ++x) {
            cellOfColumn_[x] = x * kSide / width;
            ++columnsInCell_[cellOfColumn_[x]];
        }
    }

    void addRow(size_t y, const uint8_t* row) {
        switch (components_) {
        case 1:
            return add<1>(y, row);
        case 2:
            return add<2>(y, row);
        case 3:
            return add<3>(y, row);
        default:
            return add<4>(y, row);
        }
    }

    // All the averages folded into one value, so the filtering cannot be optimised away.
    uint64_t checksum() const {
        uint64_t sum = 0;
        for (size_t row = 0; row < kSide; ++row) {
            for (size_t column = 0; column < kSide; ++column) {
                const uint64_t count = rowsInCell_[row] * columnsInCell_[column];
                const size_t cell = (row * kSide + column) * kMaxComponents;
                for (size_t c = 0; c < kMaxComponents; ++c)
                    sum = sum * 31 + (count == 0 ? 0 : sums_[cell + c] / count);
            }
        }
        return sum;
    }

private:
    template <size_t Components> void add(size_t y, const uint8_t* pixel) {
        const size_t cellRow = y * kSide / height_;
        ++rowsInCell_[cellRow];
        uint64_t* rowSums = sums_.data() + cellRow * kSide * kMaxComponents;
        for (const size_t cellColumn : cellOfColumn_) {
            uint64_t* cell = rowSums + cellColumn * kMaxComponents;
            for (size_t c = 0; c < Components; ++c)
                cell[c] += pixel[c];
            pixel += Components;
        }
    }

    size_t height_;
    size_t components_;
    std::vector<size_t> cellOfColumn_;
    std::array<uint64_t, kSide> columnsInCell_{};
    std::array<uint64_t, kSide> rowsInCell_{};
    std::array<uint64_t, kSide * kSide * kMaxComponents> sums_{};
};

struct Decoded {
    bool ok = false;
    uint64_t pixels = 0;
    uint64_t checksum = 0;
};

// The library's decoder into a frame, then the frame's rows (grey images store grey and alpha,
// the others red, green, blue and alpha).
Decoded filterFrame(const std::vector<uint8_t>& bytes) {
    const ZVImageDecodeResult result = ZVImageDecodeData(bytes.data(), bytes.size());
    if (!result) return {};
    CGImageRef image = result.image.get();
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    const size_t rowBytes = CGImageGetBytesPerRow(image);
    const uint8_t* pixels = ZVImageGetPixels(image);
    BoxFilter filter(width, height, CGImageGetBitsPerPixel(image) / 8);
    for (size_t y = 0; y < height; ++y)
        filter.addRow(y, pixels + y * rowBytes);
    return {true, uint64_t{width} * height, filter.checksum()};
}

struct JPEGError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void onJPEGError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JPEGError*>(cinfo->err)->jump, 1);
}

void onJPEGMessage(j_common_ptr, int) {}

// What a streamed decode touches, outside the frame the codec's error path jumps back to.
struct RowStream {
    const std::vector<uint8_t>* bytes = nullptr;
    size_t position = 0; // read so far, for libpng
    bool interlaced = false;
    std::vector<uint8_t> row;
    std::optional<BoxFilter> filter;
    Decoded decoded;
};

// Returns false when libjpeg reported an error. No C++ object with a destructor lives here.
bool runJPEG(jpeg_decompress_struct& cinfo, JPEGError& error, RowStream& stream) {
    if (setjmp(error.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, stream.bytes->data(), static_cast<unsigned long>(stream.bytes->size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE
                            : cmyk                                  ? JCS_CMYK
                                                                    : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t components = static_cast<size_t>(cinfo.output_components);
    stream.row.resize(size_t{cinfo.output_width} * components);
    stream.filter.emplace(cinfo.output_width, cinfo.output_height, components);
    while (cinfo.output_scanline < cinfo.output_height) {
        const size_t y = cinfo.output_scanline;
        JSAMPROW rows[] = {stream.row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        stream.filter->addRow(y, stream.row.data());
    }
    jpeg_finish_decompress(&cinfo);
    stream.decoded = {true, uint64_t{cinfo.output_width} * cinfo.output_height,
                      stream.filter->checksum()};
    return true;
}

// Scanline by scanline: grey, RGBA or the four inks.
Decoded streamJPEG(const std::vector<uint8_t>& bytes) {
    jpeg_decompress_struct cinfo;
    JPEGError error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJPEGError;
    error.manager.emit_message = onJPEGMessage;
    RowStream stream;
    stream.bytes = &bytes;
    const bool ok = runJPEG(cinfo, error, stream);
    jpeg_destroy_decompress(&cinfo);
    return ok ? stream.decoded : Decoded{};
}

[[noreturn]] void onPNGError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onPNGWarning(png_structp, png_const_charp) {}

void onPNGRead(png_structp png, png_bytep out, size_t length) {
    auto* stream = static_cast<RowStream*>(png_get_io_ptr(png));
    if (stream->bytes->size() - stream->position < length) png_error(png, "data ends early");
    std::memcpy(out, stream->bytes->data() + stream->position, length);
    stream->position += length;
}

// Returns false when libpng reported an error. No C++ object with a destructor lives here.
bool runPNG(png_structp png, png_infop info, RowStream& stream) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &stream, onPNGRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    stream.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (stream.interlaced) return true;
    png_set_expand(png);
    if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
    if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const size_t components = png_get_channels(png, info);
    stream.row.resize(size_t{width} * components);
    stream.filter.emplace(width, height, components);
    for (size_t y = 0; y < height; ++y) {
        png_read_row(png, stream.row.data(), nullptr);
        stream.filter->addRow(y, stream.row.data());
    }
    png_read_end(png, nullptr);
    stream.decoded = {true, uint64_t{width} * height, stream.filter->checksum()};
    return true;
}

// Row by row, as the decoder's transforms give them: grey and alpha, or RGBA. Interlaced files
// take the frame path.
Decoded streamPNG(const std::vector<uint8_t>& bytes) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPNGError, onPNGWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    RowStream stream;
    stream.bytes = &bytes;
    const bool ok = runPNG(png, info, stream);
    png_destroy_read_struct(&png, &info, nullptr);
    if (ok && stream.interlaced) return filterFrame(bytes);
    return ok ? stream.decoded : Decoded{};
}

// The rows of a still image as libwebp's incremental decoder finishes them, the data given in
// 64 KiB pieces; animations take the frame path.
Decoded streamWebP(const std::vector<uint8_t>& bytes) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return {};
    if (features.has_animation) return filterFrame(bytes);
    const auto width = static_cast<size_t>(features.width);
    const auto height = static_cast<size_t>(features.height);
    std::vector<uint8_t> pixels(width * height * 4);
    WebPIDecoder* decoder =
        WebPINewRGB(MODE_rgbA, pixels.data(), pixels.size(), static_cast<int>(width * 4));
    if (!decoder) return {};
    BoxFilter filter(width, height, 4);
    size_t done = 0;
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (size_t offset = 0; offset < bytes.size() && status == VP8_STATUS_SUSPENDED;) {
        const size_t piece = std::min<size_t>(64 << 10, bytes.size() - offset);
        status = WebPIAppend(decoder, bytes.data() + offset, piece);
        offset += piece;
        int lastY = 0;
        if (WebPIDecGetRGB(decoder, &lastY, nullptr, nullptr, nullptr)) {
            for (; done < static_cast<size_t>(lastY); ++done)
                filter.addRow(done, pixels.data() + done * width * 4);
        }
    }
    WebPIDelete(decoder);
    if (status != VP8_STATUS_OK || done != height) return {};
    return {true, uint64_t{width} * height, filter.checksum()};
}

Decoded streamFile(const std::vector<uint8_t>& bytes) {
    const auto starts = [&](const char* signature, size_t offset = 0) {
        const size_t length = std::strlen(signature);
        return bytes.size() >= offset + length &&
               std::memcmp(bytes.data() + offset, signature, length) == 0;
    };
    if (starts("\xFF\xD8\xFF")) return streamJPEG(bytes);
    if (starts("\x89PNG")) return streamPNG(bytes);
    if (starts("RIFF") && starts("WEBP", 8)) return streamWebP(bytes);
    return filterFrame(bytes);
}

} // namespace

int main(int argc, char** argv) {
    unsigned jobs = std::thread::hardware_concurrency();
    bool stream = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc) {
            jobs = static_cast<unsigned>(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--stream") == 0) {
            stream = true;
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (jobs == 0) jobs = 1;
    std::atomic<size_t> next{0};
    std::atomic<size_t> failed{0};
    std::atomic<uint64_t> pixels{0};
    std::atomic<uint64_t> checksum{0};
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&] {
        for (size_t i = next++; i < files.size(); i = next++) {
            const ZVImageFileContents contents = ZVImageReadFile(files[i]);
            const Decoded decoded = !contents ? Decoded{}
                                    : stream  ? streamFile(contents.bytes)
                                              : filterFrame(contents.bytes);
            if (!decoded.ok) {
                ++failed;
                continue;
            }
            pixels += decoded.pixels;
            checksum += decoded.checksum;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < jobs && t < files.size(); ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& thread : pool)
        thread.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%zu images (%zu failed), %.1f megapixels, %.3f s, %.2f images/s, checksum %016llx\n",
        files.size(), failed.load(), static_cast<double>(pixels.load()) / 1e6, seconds,
        static_cast<double>(files.size()) / seconds,
        static_cast<unsigned long long>(checksum.load()));
    return failed == 0 ? 0 : 1;
}
