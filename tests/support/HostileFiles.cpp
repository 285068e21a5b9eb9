#include "HostileFiles.h"

#include "AVIFWriter.h"
#include "GIFWriter.h"

#include <cstring>

namespace zvtest {
namespace {

// The offset just past the JPEG marker segment `marker` (e.g. 0xC0 for SOF0), or 0.
size_t segmentStart(const Bytes& jpeg, uint8_t marker) {
    for (size_t i = 2; i + 4 <= jpeg.size();) {
        if (jpeg[i] != 0xFF) return 0;
        const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (jpeg[i + 1] == marker) return i + 4;
        if (jpeg[i + 1] == 0xDA) return 0; // scan data follows; no parsing past it
        i += 2 + length;
    }
    return 0;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A 64 x 64 RGB PNG built by hand with `raw` as its (filtered) image data.
Bytes handmadePNG(const Bytes& raw) {
    return concat({pngHeader(64, 64), pngChunk("IDAT", deflate(raw)), pngChunk("IEND", {})});
}

} // namespace

Bytes progressiveJPEG(size_t scans) {
    // One flat grey, so that each scan takes a few bytes; its last scan is repeated.
    JPEGFile file;
    file.width = 1024;
    file.height = 1024;
    file.components = 1;
    file.progressive = true;
    file.pixels = Bytes(1024 * 1024, 128);
    const Bytes jpeg = writeJPEG(file);
    size_t count = 0, lastScan = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) lastScan = i, ++count;
    const Bytes scan(jpeg.begin() + long(lastScan), jpeg.end() - 2); // up to EOI
    Bytes out(jpeg.begin(), jpeg.end() - 2);
    for (; count < scans; ++count)
        out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

std::vector<HostileFile> hostileFiles(const std::string& samples) {
    using O = HostileOutcome;
    std::vector<HostileFile> files;
    files.push_back({"empty.png", {}, O::unknownFormat, "no image data"});

    // 20 cuts from a few bytes in to just before the end (before the last `kept` bytes, which a
    // decoder may not need), and 8 flipped bits.
    const auto damage = [&](const std::string& name, const Bytes& good, const char* format,
                            size_t kept) {
        for (size_t i = 1; i <= 20; ++i) {
            const size_t keep = i == 20 ? good.size() - kept : good.size() * i / 21 + 3;
            files.push_back({"cut-" + std::to_string(keep) + "-" + name,
                             Bytes(good.begin(), good.begin() + long(keep)), O::corrupt, format});
        }
        for (size_t i = 1; i <= 8; ++i) {
            Bytes flipped = good;
            const size_t at = 16 + (good.size() - 16) * i / 9;
            flipped[at] ^= uint8_t(1u << (i % 8));
            files.push_back(
                {"flip-" + std::to_string(at) + "-" + name, flipped, O::either, format});
        }
    };
    const std::pair<const char*, const char*> sources[] = {
        {"yellow-flower.jpg", "JPEG"}, {"emblem-icon.png", "PNG"}, {"garden.webp", "WebP"}};
    for (const auto& [name, format] : sources)
        damage(name, readFile(samples + "/" + name), format, 1);
    // A GIF file (its first frame ends before the trailer byte) and an AVIF file of the poster.
    const Bytes poster = readFile(samples + "/aurora-poster.png");
    GIFFile gif;
    gif.width = 48, gif.height = 40;
    gif.palette = Bytes(poster.begin() + 100, poster.begin() + 100 + 64 * 3);
    GIFFrame frame;
    frame.width = 40, frame.height = 40;
    frame.interlaced = true;
    for (size_t i = 0; i < 40 * 40; ++i)
        frame.indices.push_back(uint8_t(poster[200 + i] % 64));
    gif.frames = {frame};
    damage("made.gif", writeGIF(gif), "GIF", 2);
    AVIFFile avif;
    avif.width = avif.height = 40;
    avif.chroma = 420;
    avif.frames = {Bytes(poster.begin() + 64, poster.begin() + 64 + 40 * 40 * 4)};
    const Bytes madeAVIF = writeAVIF(avif);
    damage("made.avif", madeAVIF, "AVIF", 1);

    // PNG headers and data that disagree.
    files.push_back({"huge-header.png",
                     concat({pngHeader(100000, 100000), pngChunk("IDAT", deflate(Bytes(999))),
                             pngChunk("IEND", {})}),
                     O::tooLarge, "100000 x 100000"});
    const Bytes rows(64 * (1 + 64 * 3), 0); // filter byte 0, black
    files.push_back({"idat-short.png", handmadePNG(Bytes(rows.begin(), rows.begin() + 1000)),
                     O::corrupt, "PNG"});
    Bytes longer = rows;
    longer.resize(rows.size() * 2, 0);
    files.push_back({"idat-long.png", handmadePNG(longer), O::either, "PNG"});
    files.push_back(
        {"no-idat.png", concat({pngHeader(64, 64), pngChunk("IEND", {})}), O::corrupt, "PNG"});
    files.push_back(
        {"zero-width.png", concat({pngHeader(0, 64), pngChunk("IEND", {})}), O::corrupt, "PNG"});
    Bytes badCRC = handmadePNG(rows);
    badCRC[8 + 8 + 13] ^= 0xFF; // the IHDR's CRC
    files.push_back({"ihdr-crc.png", badCRC, O::corrupt, "PNG"});

    // JPEG markers that lie.
    JPEGFile file;
    file.width = 32;
    file.height = 24;
    const Bytes jpeg = writeJPEG(file);
    const size_t sof = segmentStart(jpeg, 0xC0); // precision, height (2), width (2), ...
    const auto withSize = [&](uint16_t width, uint16_t height) {
        Bytes b = jpeg;
        b[sof + 1] = uint8_t(height >> 8), b[sof + 2] = uint8_t(height);
        b[sof + 3] = uint8_t(width >> 8), b[sof + 4] = uint8_t(width);
        return b;
    };
    files.push_back({"sof-zero.jpg", withSize(0, 0), O::corrupt, "JPEG"});
    files.push_back({"sof-zero-height.jpg", withSize(32, 0), O::corrupt, "JPEG"});
    files.push_back({"sof-20000.jpg", withSize(20000, 20000), O::tooLarge, "20000 x 20000"});
    files.push_back({"sof-65535.jpg", withSize(65535, 65535), O::corrupt, "65500"});
    files.push_back({"sof-wide.jpg", withSize(65535, 24), O::corrupt, "JPEG"});
    // An APP15 segment that claims 65533 bytes of a much shorter file.
    files.push_back({"segment-too-long.jpg",
                     concat({Bytes{0xFF, 0xD8, 0xFF, 0xEF, 0xFF, 0xFF}, Bytes(100, 0x41)}),
                     O::corrupt, "JPEG"});
    Bytes segmentLength = jpeg;
    segmentLength[sof - 2] = 0xFF, segmentLength[sof - 1] = 0xFF; // SOF length 65535
    files.push_back({"sof-length.jpg", segmentLength, O::corrupt, "JPEG"});
    Bytes shortSegment = jpeg;
    shortSegment[sof - 2] = 0, shortSegment[sof - 1] = 1; // SOF length 1, below its own size
    files.push_back({"sof-length-short.jpg", shortSegment, O::corrupt, "JPEG"});

    const Bytes manyScans = progressiveJPEG(5000);
    files.push_back({"many-scans.jpg", manyScans, O::corrupt, "scans"});

    // GIF and AVIF headers that lie.
    Bytes gifFile = writeGIF(gif);
    gifFile[6] = gifFile[7] = gifFile[8] = gifFile[9] = 0xFF; // the screen
    files.push_back({"huge-screen.gif", gifFile, O::tooLarge, "65535 x 65535"});
    files.push_back(
        {"ftyp-only.avif", Bytes(madeAVIF.begin(), madeAVIF.begin() + 32), O::corrupt, "AVIF"});
    files.push_back({"compatible-brand.avif",
                     Bytes{0, 0, 0, 24, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1',
                           0, 0, 0, 0,  'm', 'i', 'f', '1', 'a', 'v', 'i', 'f'},
                     O::corrupt, "AVIF"});
    files.push_back({"other-brand.mp4", Bytes{0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm',
                                              0, 0, 0, 0,  'i', 's', 'o', 'm', 'm', 'p', '4', '1'},
                     O::unknownFormat, "data is not"});

    files.push_back({"riff-only.webp", Bytes{'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0x7F, 'W', 'E',
                                             'B', 'P', 'V', 'P', '8',  ' ',  0,    0,    0,   0},
                     O::corrupt, "WebP"});
    return files;
}

} // namespace zvtest
