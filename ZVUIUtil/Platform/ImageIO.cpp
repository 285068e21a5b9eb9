/*
 * Turns image bytes or a path into a decoded image by recognising the format from the leading
 * bytes and handing the data to that format's decoder. ZVImageDecodeFile derives a byte limit from
 * the pixel limit, reads the file under it and passes the bytes to ZVImageDecodeData;
 * ZVImageOpenRows makes the same choice for decoding by rows. The same signature test runs during
 * the read, so a foreign file is dropped early. The zvimageio functions are helpers for the
 * decoders: error results, the pixel limit, EXIF orientation, colour spaces and premultiplication.
 */
#include <ZVUIUtil/Platform/Codecs/ImageIOInternal.h>

#include <ZVUIUtil/Platform/ZVPixelFrame.h>
#include <ZVUIUtil/Platform/ZVPixelLayout.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>

namespace zvimageio {

ZVImageDecodeResult failure(ZVImageDecodeStatus status, std::string message) {
    ZVImageDecodeResult result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

ZVImageDecodeResult corrupt(const char* format, const char* name, const std::string& detail) {
    ZVImageDecodeResult result =
        failure(ZVImageDecodeStatus::corrupt, std::string(name) + " data is corrupt: " + detail);
    result.format = format;
    return result;
}

// Truncation has no status of its own: it is reported as corrupt and differs only in the message.
// An empty detail leaves out the colon.
ZVImageDecodeResult truncated(const char* format, const char* name, const std::string& detail) {
    ZVImageDecodeResult result =
        failure(ZVImageDecodeStatus::corrupt,
                std::string(name) + " data is truncated" + (detail.empty() ? "" : ": " + detail));
    result.format = format;
    return result;
}

// Checks the size before pixels are allocated; pixelSize is the bytes per pixel and must not be 0.
// On refusal only status and message are set, so the caller fills in the format. With a limit of
// 100, 10 x 10 passes and 10 x 11 is refused.
bool withinLimit(uint64_t width, uint64_t height, size_t pixelSize,
                 const ZVImageDecodeOptions& options, const char* format,
                 ZVImageDecodeResult& result) {
    const uint64_t pixels = width * height; // both below 2^32
    const bool overLimit = options.maxPixels != 0 && pixels > options.maxPixels;
    // Dividing the maximum instead of multiplying the pixel count keeps the test itself from
    // overflowing.
    const bool unaddressable = pixels > std::numeric_limits<size_t>::max() / pixelSize;
    if (!overLimit && !unaddressable) return true;
    result.status = ZVImageDecodeStatus::tooLarge;
    result.message = std::string(format) + " image of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels is over the limit of " +
                     (overLimit ? std::to_string(options.maxPixels) : std::string("memory")) +
                     " pixels";
    return false;
}

// Walks the first directory of a TIFF block for the orientation tag 0x0112. Offsets count from the
// start of the block, and any malformed or missing part yields 1, the upright orientation, so bad
// metadata never fails a decode.
int exifOrientation(const uint8_t* tiff, size_t size) {
    if (size < 8) return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    const auto u16 = [&](size_t at) -> uint32_t {
        return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
    };
    // Built from two u16 reads, which return uint32_t, so the shift by 16 stays unsigned.
    const auto u32 = [&](size_t at) -> uint32_t {
        return little ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
    };
    if (u16(2) != 42) return 1;
    const size_t ifd = u32(4);
    // The offset comes from the file, so it is compared with size first; only then can size - ifd
    // not wrap around.
    if (ifd > size || size - ifd < 2) return 1;
    const size_t count = u16(ifd);
    for (size_t i = 0; i < count; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the directory at 8, entry 0 is at 10
        // and entry 1 at 22. The count is not trusted, so each entry is checked against the end of
        // the data.
        const size_t entry = ifd + 2 + i * 12;
        if (entry > size || size - entry < 12) return 1;
        if (u16(entry) != 0x0112) continue;
        if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return 1; // one SHORT
        // A single SHORT is stored in the first two bytes of the 4-byte value field, in either
        // byte order.
        const uint32_t value = u16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

// The caller owns the returned space. A profile that does not parse, or whose component count
// differs from channels (a CMYK profile on RGB pixels, say), is passed over for the device space.
CGColorSpaceRef createSpace(const std::vector<uint8_t>& icc, size_t channels) {
    if (!icc.empty()) {
        CFHolder<const CFData> data(CFDataCreate(icc.data(), icc.size()));
        CFHolder<CGColorSpace> space(CGColorSpaceCreateWithICCProfile(data.get()));
        if (space && CGColorSpaceGetNumberOfComponents(space.get()) == channels)
            return space.release();
    }
    return channels == 1 ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
}

namespace {

// premultiplyRow for a count of channels known when compiled. Opaque pixels go through the
// multiplication too (x at alpha 255 stays x), so that the loop has no branch.
template <size_t channels> bool premultiplyPixels(uint8_t* pixels, size_t count) {
    uint8_t alphas = 255; // every alpha ANDed
    for (uint8_t* p = pixels; p < pixels + count * (channels + 1); p += channels + 1) {
        const uint8_t a = p[channels];
        alphas &= a;
        for (size_t k = 0; k < channels; ++k)
            p[k] = ZVPremultiply(p[k], a);
    }
    // The AND stays 255 only if every alpha was 255, so the result says whether the row is opaque;
    // a row of no pixels counts as opaque.
    return alphas == 255;
}

} // namespace

// Works in place on interleaved pixels with alpha last. Any channels value other than 1 is handled
// as 3.
bool premultiplyRow(uint8_t* pixels, size_t count, size_t channels) {
    return channels == 1 ? premultiplyPixels<1>(pixels, count)
                         : premultiplyPixels<3>(pixels, count);
}

// Treats the whole frame as one long row, which needs rows stored without padding.
bool premultiply(ZVPixelFrame& pixels, size_t channels) {
    return premultiplyRow(pixels.data(), pixels.size() / (channels + 1), channels);
}

} // namespace zvimageio

// For the default 100,000,000 pixels this gives 1,600,000,000 + 67,108,864 = 1,667,108,864 bytes.
// A limit of 0, or one whose product would overflow, gives the largest uint64_t, which no file
// exceeds.
uint64_t ZVImageMaxFileBytes(uint64_t maxPixels) {
    constexpr uint64_t kBytesPerPixel = 16, kMetadataBytes = 64ull << 20;
    if (maxPixels == 0 ||
        maxPixels > (std::numeric_limits<uint64_t>::max() - kMetadataBytes) / kBytesPerPixel)
        return std::numeric_limits<uint64_t>::max();
    return maxPixels * kBytesPerPixel + kMetadataBytes;
}

namespace {

enum class Signature { png, jpeg, webp, gif, avif, none };

// The first kSignatureBytes bytes name the format, but for an ISO BMFF file whose major brand is
// not AVIF's: its 'ftyp' box, up to kMaxTypeBoxBytes, lists the compatible brands.
constexpr size_t kSignatureBytes = 12, kMaxTypeBoxBytes = 1024;

// The box starts with a 4-byte size, then its type, then the major brand at byte 8. Requiring 12
// bytes lets callers read that brand without another check.
bool isTypeBox(const uint8_t* data, size_t size) {
    return size >= kSignatureBytes && std::memcmp(data + 4, "ftyp", 4) == 0;
}

bool isAVIFBrand(const uint8_t* brand) {
    return std::memcmp(brand, "avif", 4) == 0 || std::memcmp(brand, "avis", 4) == 0;
}

// The bytes that decide the format of data starting with these kSignatureBytes bytes.
size_t signatureLength(const uint8_t* data) {
    if (!isTypeBox(data, kSignatureBytes) || isAVIFBrand(data + 8)) return kSignatureBytes;
    // The box size is big-endian. Size 0 means the box runs to the end of the file, so the cap is
    // used; otherwise a box of 32 bytes gives 32 and one of 5000 gives 1024.
    const uint32_t box = (uint32_t{data[0]} << 24) | (data[1] << 16) | (data[2] << 8) | data[3];
    return box == 0 ? kMaxTypeBoxBytes : std::clamp<size_t>(box, kSignatureBytes, kMaxTypeBoxBytes);
}

// An ISO BMFF 'ftyp' box whose major brand or a compatible brand (after the minor version) is
// AVIF's, an image or a sequence.
bool isAVIF(const uint8_t* data, size_t size) {
    if (!isTypeBox(data, size)) return false;
    if (isAVIFBrand(data + 8)) return true;
    // Stops at the end of the box, so that bytes of later boxes are not taken for brands, and at
    // the end of the data if that comes first.
    const size_t end = std::min(size, signatureLength(data));
    // Compatible brands start at 16, after the minor version at 12 to 15.
    for (size_t at = 16; at + 4 <= end; at += 4)
        if (isAVIFBrand(data + at)) return true;
    return false;
}

// The format whose signature `data` starts with (its first signatureLength() bytes suffice).
Signature signatureOf(const uint8_t* data, size_t size) {
    // Each test checks the size before it compares, so data of any length can be passed in.
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, pngSignature, 8) == 0) return Signature::png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Signature::jpeg;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return Signature::webp;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return Signature::gif;
    if (isAVIF(data, size)) return Signature::avif;
    return Signature::none;
}

const char* const kNotAnImage = "data is not PNG, JPEG, WebP, GIF or AVIF";

} // namespace

ZVImageDecodeResult ZVImageDecodeData(const uint8_t* data, size_t size,
                                      const ZVImageDecodeOptions& options) {
    using namespace zvimageio;
    if (!data || size == 0) return failure(ZVImageDecodeStatus::unknownFormat, "no image data");
    switch (signatureOf(data, size)) {
    case Signature::png:
        return decodePNG(data, size, options);
    case Signature::jpeg:
        return decodeJPEG(data, size, options);
    case Signature::webp:
        return decodeWebP(data, size, options);
    case Signature::gif:
        return decodeGIF(data, size, options);
    case Signature::avif:
#ifdef ZV_WITHOUT_AVIF
        return failure(ZVImageDecodeStatus::unknownFormat,
                       "AVIF data is not decoded by this build");
#else
        return decodeAVIF(data, size, options);
#endif
    case Signature::none:
        break;
    }
    return failure(ZVImageDecodeStatus::unknownFormat, kNotAnImage);
}

// Null means there is no row source: for empty data, an unknown signature, or AVIF, which only
// ZVImageDecodeData handles.
std::unique_ptr<ZVImageRowSource> ZVImageOpenRows(const uint8_t* data, size_t size,
                                                  const ZVImageDecodeOptions& options) {
    using namespace zvimageio;
    if (!data || size == 0) return nullptr;
    switch (signatureOf(data, size)) {
    case Signature::png:
        return openPNGRows(data, size, options);
    case Signature::jpeg:
        return openJPEGRows(data, size, options);
    case Signature::webp:
        return openWebPRows(data, size, options);
    case Signature::gif:
        return openGIFRows(data, size, options);
    default:
        return nullptr;
    }
}

ZVImageFileContents ZVImageReadFile(const std::string& path, uint64_t maxBytes) {
    // Refusals are built from a fresh object, so bytes already read are never returned with an
    // error.
    const auto refuse = [](ZVImageDecodeStatus status, std::string message) {
        ZVImageFileContents refused;
        refused.status = status;
        refused.message = std::move(message);
        return refused;
    };
    const auto unreadable = [&](int error) {
        return refuse(ZVImageDecodeStatus::cannotReadFile, std::generic_category().message(error));
    };
    const auto overLimit = [&](uint64_t size) {
        return refuse(ZVImageDecodeStatus::tooLarge, "file of " + std::to_string(size) +
                                                         " bytes is over the limit of " +
                                                         std::to_string(maxBytes) + " bytes");
    };
    // Closes the descriptor on every return path. errno is passed to unreadable before this
    // destructor runs, so close cannot change the reported error.
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd >= 0) ::close(fd);
        }
    } const descriptor{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    const int fd = descriptor.fd;
    if (fd < 0) return unreadable(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return unreadable(errno);
    if (!S_ISREG(info.st_mode))
        return refuse(ZVImageDecodeStatus::cannotReadFile,
                      ZVImageNotRegularFileReason(info.st_mode));
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > maxBytes) return overLimit(size);
    ZVImageFileContents file;
    uint8_t chunk[65536];
    // The first reads take only the signature, so that another file is refused from it.
    size_t signatureBytes = kSignatureBytes;
    bool checked = false;
    for (;;) {
        // Until the format is settled, a read asks only for the signature bytes still missing. For
        // a 32-byte type box without an AVIF major brand the requests are 12, then 20, then 64 KiB
        // at a time.
        const size_t want = !checked && file.bytes.size() < signatureBytes
                                ? signatureBytes - file.bytes.size()
                                : sizeof chunk;
        const ssize_t got = ::read(fd, chunk, want);
        if (got < 0) {
            // A signal interrupted the read before any data arrived, so it is simply tried again.
            if (errno == EINTR) continue;
            return unreadable(errno);
        }
        // A file that ends before its signature is complete leaves here unchecked and is returned
        // as ok; ZVImageDecodeData then judges its format.
        if (got == 0) break;
        file.bytes.insert(file.bytes.end(), chunk, chunk + got);
        if (file.bytes.size() > maxBytes) return overLimit(file.bytes.size()); // it grew while read
        // The first 12 bytes may show that more are needed, which raises signatureBytes and puts
        // off the check below until they have arrived.
        if (!checked && file.bytes.size() >= kSignatureBytes)
            signatureBytes = signatureLength(file.bytes.data());
        // Read on only for a known format.
        if (!checked && file.bytes.size() >= signatureBytes) {
            checked = true;
            if (signatureOf(file.bytes.data(), file.bytes.size()) == Signature::none)
                return refuse(ZVImageDecodeStatus::unknownFormat, kNotAnImage);
            // Reserved only once the format is known, so a large foreign file costs no large
            // allocation. The size from fstat is just a hint, as the file may have changed since.
            file.bytes.reserve(static_cast<size_t>(std::max<uint64_t>(size, file.bytes.size())));
        }
    }
    return file;
}

std::string ZVImageNotRegularFileReason(mode_t mode) {
    if (S_ISDIR(mode)) return std::generic_category().message(EISDIR);
    if (S_ISFIFO(mode)) return "not a regular file (a named pipe)";
    if (S_ISCHR(mode)) return "not a regular file (a character device)";
    if (S_ISBLK(mode)) return "not a regular file (a block device)";
    if (S_ISSOCK(mode)) return "not a regular file (a socket)";
    return "not a regular file";
}

ZVImageDecodeResult ZVImageDecodeFile(const std::string& path,
                                      const ZVImageDecodeOptions& options) {
    using namespace zvimageio;
    // The file is held in memory while it decodes, so the pixel limit bounds its size too.
    ZVImageFileContents file = ZVImageReadFile(path, ZVImageMaxFileBytes(options.maxPixels));
    if (file) return ZVImageDecodeData(file.bytes.data(), file.bytes.size(), options);
    // A copy, because the bare reason is still needed for readMessage. An unknown format keeps its
    // text unchanged, which matches what ZVImageDecodeData reports for the same bytes; other read
    // failures gain the path.
    std::string message = file.message;
    if (file.status == ZVImageDecodeStatus::tooLarge)
        message += " for " + std::to_string(options.maxPixels) + " pixels";
    else if (file.status != ZVImageDecodeStatus::unknownFormat)
        message = "cannot read " + path + ": " + message;
    ZVImageDecodeResult unread = failure(file.status, std::move(message));
    unread.readMessage = std::move(file.message);
    return unread;
}
