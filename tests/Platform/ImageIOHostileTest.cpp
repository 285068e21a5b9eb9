#include <ZVUIUtil/Platform/ImageIO.h>

#include "support/AVIFWriter.h"
#include "support/AllocationFaults.h"
#include "support/GIFWriter.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

using zvtest::HostileOutcome;

// The samples folder beside tests/.
const std::string kSamples = [] {
    const std::string data = ZVUI_TEST_DATA_DIR;
    return data.substr(0, data.rfind("/tests/data")) + "/samples";
}();

ZVImageDecodeStatus statusFor(HostileOutcome outcome) {
    switch (outcome) {
    case HostileOutcome::tooLarge:
        return ZVImageDecodeStatus::tooLarge;
    case HostileOutcome::unknownFormat:
        return ZVImageDecodeStatus::unknownFormat;
    default:
        return ZVImageDecodeStatus::corrupt;
    }
}

// Every hostile file decodes from memory and from a file to the same outcome: an error of the
// expected kind with a message and no image, or (for damage a codec may tolerate) an image.
TEST(ImageIOHostile, EveryFileIsAnErrorOrAnImageNeverACrash) {
    const auto files = zvtest::hostileFiles(kSamples);
    // A name of this process's own, so that runs of the suite at once do not share the file.
    const std::string path = ::testing::TempDir() + "zvui-hostile-" + std::to_string(::getpid());
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const auto r = ZVImageDecodeData(file.bytes.data(), file.bytes.size());
        if (r) {
            EXPECT_EQ(file.outcome, HostileOutcome::either);
            ASSERT_TRUE(r.image);
            EXPECT_GT(CGImageGetWidth(r.image.get()) * CGImageGetHeight(r.image.get()), 0u);
            EXPECT_TRUE(r.message.empty());
        } else {
            if (file.outcome != HostileOutcome::either)
                EXPECT_EQ(r.status, statusFor(file.outcome)) << r.message;
            else
                EXPECT_EQ(r.status, ZVImageDecodeStatus::corrupt) << r.message;
            EXPECT_EQ(r.readMessage, ""); // read, then refused by the decoder
            EXPECT_NE(r.message.find(file.messagePart), std::string::npos) << r.message;
            EXPECT_FALSE(r.image);
        }
        zvtest::writeFile(path, file.bytes);
        const auto fromFile = ZVImageDecodeFile(path);
        EXPECT_EQ(fromFile.status, r.status);
        EXPECT_EQ(fromFile.message, r.message);
    }
    std::remove(path.c_str());
}

// Each scan is a pass over the image: past 500 the file is refused instead of decoded slowly.
TEST(ImageIOHostile, JPEGScanCountIsLimited) {
    for (const auto& [scans, ok] : {std::pair{size_t(12), true}, {500, true}, {501, false}}) {
        SCOPED_TRACE(scans);
        const auto bytes = zvtest::progressiveJPEG(scans);
        const auto r = ZVImageDecodeData(bytes.data(), bytes.size());
        EXPECT_EQ(bool(r), ok) << r.message;
        if (!ok) {
            EXPECT_EQ(r.message, "JPEG data is corrupt: more than 500 scans");
        }
    }
}

// Every allocation of a decode, failed in turn: std::bad_alloc leaves the decoder, and the codec's
// own state is released on the way (the sanitizer build checks for leaks).
TEST(ImageIOHostile, AllocationFailuresReleaseTheCodecs) {
    zvtest::PNGFile png;
    png.width = png.height = 8;
    png.raw = zvtest::Bytes(8 * 8 * 3, 90);
    zvtest::JPEGFile jpeg;
    jpeg.progressive = true;
    zvtest::AVIFFile avif;
    avif.depth = 10;
    avif.chroma = 420;
    avif.alpha = true;
    avif.frames = {zvtest::Bytes(8 * 8 * 4, 200)};
    zvtest::AVIFFile cicp = avif; // a space of CICP primaries and transfer, made as a profile
    cicp.primaries = 9;
    cicp.transfer = 16;
    const std::pair<const char*, zvtest::Bytes> files[] = {
        {"png", zvtest::writePNG(png)},
        {"jpeg", zvtest::writeJPEG(jpeg)},
        {"webp", zvtest::writeWebP(8, 8, zvtest::Bytes(8 * 8 * 4, 200), true)},
        {"gif",
         zvtest::writeGIF({8, 8, {1, 2, 3}, {{0, 0, 8, 8, true, {}, zvtest::Bytes(64, 0), 1}}})},
        {"avif", zvtest::writeAVIF(avif)},
        {"avif-cicp", zvtest::writeAVIF(cicp)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // An image held through each decode takes the thread's spare frame, so that the decode
        // allocates its frame too, as the first decode on a thread does.
        const ZVImageDecodeResult held = ZVImageDecodeData(bytes.data(), bytes.size());
        const long before = AllocationFaults::count();
        ASSERT_TRUE(ZVImageDecodeData(bytes.data(), bytes.size()));
        const long allocations = AllocationFaults::count() - before;
        ASSERT_GE(allocations, 2);
        for (long index = 0; index < allocations; ++index) {
            const ZVImageDecodeResult spareTaken = ZVImageDecodeData(bytes.data(), bytes.size());
            AllocationFaults faults(index);
            EXPECT_THROW((void)ZVImageDecodeData(bytes.data(), bytes.size()), std::bad_alloc)
                << index;
        }
    }
}

// Only regular files are read, and a named pipe with no writer does not stall the call: each
// path that is not one is refused with its reason, by the file entry and by the decoder.
TEST(ImageIOHostile, PathsThatAreNotRegularFilesAreReported) {
    const std::string folder = ::testing::TempDir() + "zvui-hostile-folder";
    const std::string pipe = ::testing::TempDir() + "zvui-hostile-pipe";
    const std::string socketPath = ::testing::TempDir() + "zvui-hostile-socket";
    const std::string missing = ::testing::TempDir() + "zvui-hostile-missing.png";
    ::rmdir(folder.c_str());
    ::unlink(pipe.c_str());
    ::unlink(socketPath.c_str());
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0); // no writer: opening must not wait for one
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::pair<std::string, std::string> cases[] = {
        {folder, "Is a directory"},
        {pipe, "not a regular file (a named pipe)"},
        {socketPath, "No such device or address"}, // a socket cannot be opened at all
        {missing, "No such file or directory"},
        {"/dev/null", "not a regular file (a character device)"},
        {"/dev/zero", "not a regular file (a character device)"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        const auto file = ZVImageReadFile(path);
        EXPECT_EQ(file.status, ZVImageDecodeStatus::cannotReadFile);
        EXPECT_EQ(file.message, reason);
        EXPECT_TRUE(file.bytes.empty());
        const auto r = ZVImageDecodeFile(path);
        EXPECT_EQ(r.status, ZVImageDecodeStatus::cannotReadFile);
        EXPECT_EQ(r.message, "cannot read " + path + ": " + reason);
        EXPECT_EQ(r.readMessage, reason);
        EXPECT_FALSE(r.image);
    }
    ::close(listener);
    ::unlink(socketPath.c_str());
    ::rmdir(folder.c_str());
    ::unlink(pipe.c_str());
}

// The reason for each file type, block devices included (which a test cannot make).
TEST(ImageIOHostile, EachFileTypeHasItsReason) {
    const std::pair<mode_t, std::string> cases[] = {
        {S_IFDIR, "Is a directory"},
        {S_IFIFO, "not a regular file (a named pipe)"},
        {S_IFCHR, "not a regular file (a character device)"},
        {S_IFBLK, "not a regular file (a block device)"},
        {S_IFSOCK, "not a regular file (a socket)"},
        {S_IFLNK, "not a regular file"},
    };
    for (const auto& [mode, reason] : cases)
        EXPECT_EQ(ZVImageNotRegularFileReason(mode), reason) << mode;
}

// A regular file is read whole, up to and at the size limit; past it, it is refused unread.
TEST(ImageIOHostile, RegularFilesAreReadWholeUpToTheLimit) {
    const std::string path = ::testing::TempDir() + "zvui-hostile-data.bin";
    zvtest::Bytes data(200000); // more than one read, after a PNG signature
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::copy(std::begin(png), std::end(png), data.begin());
    zvtest::writeFile(path, data);
    struct Case {
        uint64_t maxBytes;
        ZVImageDecodeStatus status;
        std::string message;
    };
    const Case cases[] = {
        {UINT64_MAX, ZVImageDecodeStatus::ok, ""},
        {200000, ZVImageDecodeStatus::ok, ""},
        {199999, ZVImageDecodeStatus::tooLarge,
         "file of 200000 bytes is over the limit of 199999 bytes"},
        {0, ZVImageDecodeStatus::tooLarge, "file of 200000 bytes is over the limit of 0 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxBytes);
        const auto file = ZVImageReadFile(path, c.maxBytes);
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.message, c.message);
        EXPECT_EQ(file.bytes, c.status == ZVImageDecodeStatus::ok ? data : zvtest::Bytes{});
    }
    zvtest::writeFile(path, {});
    const auto empty = ZVImageReadFile(path, 0);
    EXPECT_TRUE(empty) << empty.message;
    EXPECT_TRUE(empty.bytes.empty());
    std::remove(path.c_str());
}

// A file without an image signature is refused from its first bytes, the rest unread: here a
// sparse file of 256 MiB, which reading whole would take as much memory. An ISO media file of
// other brands is refused from its 'ftyp' box (a box that claims to be longer from its first KiB).
TEST(ImageIOHostile, FilesWithoutAnImageSignatureAreRefusedFromTheirFirstBytes) {
    const std::string path = ::testing::TempDir() + "zvui-sparse.png";
    const zvtest::Bytes headers[] = {
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        {0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm',
         0, 0, 0, 0,  'i', 's', 'o', 'm', 'm', 'p', '4', '1'},
        {0, 0x10, 0, 0, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1', 0, 0, 0, 0},
    };
    for (const zvtest::Bytes& header : headers) {
        zvtest::writeFile(path, header);
        ASSERT_EQ(::truncate(path.c_str(), off_t{256} << 20), 0);
        const auto file = ZVImageReadFile(path);
        EXPECT_EQ(file.status, ZVImageDecodeStatus::unknownFormat);
        EXPECT_EQ(file.message, "data is not PNG, JPEG, WebP, GIF or AVIF");
        const auto r = ZVImageDecodeFile(path);
        EXPECT_EQ(r.status, ZVImageDecodeStatus::unknownFormat);
        EXPECT_EQ(r.message, "data is not PNG, JPEG, WebP, GIF or AVIF");
        EXPECT_EQ(r.readMessage, "data is not PNG, JPEG, WebP, GIF or AVIF");
    }
    // Short files are read whole and left to the decoders.
    zvtest::writeFile(path, {0xFF, 0xD8, 0xFF, 0xE0});
    const auto shortFile = ZVImageReadFile(path);
    EXPECT_TRUE(shortFile) << shortFile.message;
    EXPECT_EQ(shortFile.bytes.size(), 4u);
    std::remove(path.c_str());
}

// A file is held in memory while it decodes: past 16 bytes a pixel and 64 MiB it is refused
// unread (here a sparse file of a few gigabytes, which would otherwise be read whole).
TEST(ImageIOHostile, FileSizeIsBoundedByThePixelLimit) {
    EXPECT_EQ(ZVImageMaxFileBytes(1000), 16000u + (64u << 20));
    EXPECT_EQ(ZVImageMaxFileBytes(0), UINT64_MAX);
    EXPECT_EQ(ZVImageMaxFileBytes(UINT64_MAX / 8), UINT64_MAX);
    const std::string path = ::testing::TempDir() + "zvui-hostile-sparse.png";
    const zvtest::Bytes header = zvtest::pngHeader(16, 16);
    zvtest::writeFile(path, header);
    const uint64_t limit = ZVImageMaxFileBytes(kZVImageDefaultMaxPixels);
    ASSERT_EQ(::truncate(path.c_str(), off_t(limit + 1)), 0);
    auto r = ZVImageDecodeFile(path);
    EXPECT_EQ(r.status, ZVImageDecodeStatus::tooLarge);
    EXPECT_EQ(r.message, "file of " + std::to_string(limit + 1) + " bytes is over the limit of " +
                             std::to_string(limit) + " bytes for 100000000 pixels");
    EXPECT_EQ(r.readMessage, "file of " + std::to_string(limit + 1) +
                                 " bytes is over the limit of " + std::to_string(limit) + " bytes");
    // At the limit it is read (and found corrupt), as with the limit lifted.
    ZVImageDecodeOptions small;
    small.maxPixels = 1000;
    ASSERT_EQ(::truncate(path.c_str(), off_t(ZVImageMaxFileBytes(1000))), 0);
    r = ZVImageDecodeFile(path, small);
    EXPECT_EQ(r.status, ZVImageDecodeStatus::corrupt) << r.message;
    EXPECT_EQ(r.readMessage, ""); // read, then refused by the decoder
    ASSERT_EQ(::truncate(path.c_str(), off_t(ZVImageMaxFileBytes(1000) + 1)), 0);
    EXPECT_EQ(ZVImageDecodeFile(path, small).status, ZVImageDecodeStatus::tooLarge);
    std::remove(path.c_str());
}

} // namespace
