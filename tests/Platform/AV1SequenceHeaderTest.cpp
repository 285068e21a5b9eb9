/*
 * Builds small AV1 streams bit by bit and checks the frame sizes that av1MaxFrameSizes finds in
 * them. Header fields go into a BitWriter, withFrameSize adds the size fields, obu puts the header
 * byte and length in front, and operator+ joins the units into one stream. The one test runs a
 * table of such streams, whole and damaged, and compares the sizes in stream order.
 */
#include <ZVUIUtil/Platform/Codecs/AV1SequenceHeader.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using zvimageio::av1MaxFrameSizes;
using Bytes = std::vector<uint8_t>;

// Bits written most significant first, the last byte padded with zeros.
class BitWriter {
public:
    // Writes the low count bits of value and drops the higher ones: put(5, 3) on an empty writer
    // gives 0xA0. A new byte is added whenever bits_ is a multiple of 8, so bytes.back() exists
    // before a bit is set.
    BitWriter& put(uint64_t value, unsigned count) {
        for (unsigned i = count; i-- > 0; ++bits_) {
            if (bits_ % 8 == 0) bytes.push_back(0);
            bytes.back() |= uint8_t((value >> i & 1) << (7 - bits_ % 8));
        }
        return *this;
    }
    Bytes bytes;

private:
    size_t bits_ = 0;
};

// An OBU of `type` with its size field, `extension` adding the extension byte.
Bytes obu(unsigned type, const Bytes& payload, bool extension = false) {
    // Type 1 gives 0x0A, or 0x0E with the extension byte.
    Bytes out{uint8_t(type << 3 | (extension ? 0x04 : 0) | 0x02)};
    if (extension) out.push_back(0);
    // The exit test comes after the push, so an empty payload still gets its length byte 0; a
    // length of 200 becomes 0xC8 0x01.
    for (size_t size = payload.size();; size >>= 7) { // LEB128
        out.push_back(uint8_t(size & 0x7F) | (size >= 0x80 ? 0x80 : 0));
        if (size < 0x80) break;
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The frame size fields: the bit counts less one, then the sizes less one.
Bytes withFrameSize(BitWriter bits, unsigned widthBits, unsigned heightBits, uint32_t width,
                    uint32_t height) {
    // A size must not exceed 2 to the power of its bit count, as put would drop the excess: 65536
    // in 16 bits is stored as 65535 and just fits.
    return bits.put(widthBits - 1, 4)
        .put(heightBits - 1, 4)
        .put(width - 1, widthBits)
        .put(height - 1, heightBits)
        .put(0, 8) // what follows
        .bytes;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The sizes come after fields of varying length, so a reader that miscounts one bit gets them
// wrong. In the plain header level 8 is followed by a tier bit and level 4 is not.
TEST(AV1SequenceHeader, MaxFrameSizeOfEveryHeaderLayout) {
    // seq_profile, still_picture, reduced_still_picture_header, seq_level_idx
    const Bytes reduced =
        withFrameSize(BitWriter().put(0, 3).put(1, 1).put(1, 1).put(31, 5), 16, 16, 65536, 65536);
    // No timing info, no initial display delay, two operating points, one of them with a tier.
    const Bytes plain = withFrameSize(BitWriter()
                                          .put(0, 5)
                                          .put(0, 1)
                                          .put(0, 1)
                                          .put(1, 5)
                                          .put(0x101, 12)
                                          .put(8, 5)
                                          .put(1, 1)
                                          .put(0x100, 12)
                                          .put(4, 5),
                                      13, 12, 5000, 4000);
    // Timing info with a picture interval of uvlc 3 (two leading zeros), a decoder model with
    // buffer delays of 10 bits, an operating point with its model and its initial display delay.
    const Bytes timed = withFrameSize(BitWriter()
                                          .put(0, 5)
                                          .put(1, 1)
                                          .put(1001, 32)
                                          .put(60000, 32)
                                          .put(1, 1)
                                          .put(0b00100, 5)
                                          .put(1, 1)
                                          .put(9, 5)
                                          .put(1, 32)
                                          .put(0x3FF, 10)
                                          .put(1, 1)
                                          .put(0, 5)
                                          .put(0, 12)
                                          .put(5, 5)
                                          .put(1, 1)
                                          .put(0x2AAAA, 21)
                                          .put(1, 1)
                                          .put(9, 4),
                                      7, 8, 100, 200);
    const Bytes temporalDelimiter = obu(2, {});
    const Bytes frame = obu(6, {0x10, 0x20});
    using Sizes = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        const char* name;
        Bytes samples;
        Sizes sizes;
    };
    // The cut header keeps 14 bytes, 112 bits, and ends inside a 32-bit field; its unit is still
    // whole, so the next header must be found. The size past the end claims 32 bytes where one is
    // left, and 0x8A has the top bit set, which no OBU header may have: both end the search but
    // keep the sizes found before.
    const Case cases[] = {
        {"reduced still picture", obu(1, reduced), {{65536, 65536}}},
        {"operating points", temporalDelimiter + obu(1, plain) + frame, {{5000, 4000}}},
        {"timing and decoder model", obu(1, timed, true), {{100, 200}}},
        {"after metadata", obu(5, Bytes(200, 7)) + obu(1, plain), {{5000, 4000}}},
        {"two samples", obu(1, plain) + frame + obu(1, timed) + frame, {{5000, 4000}, {100, 200}}},
        {"no header", temporalDelimiter + frame, {}},
        {"header cut short",
         obu(1, Bytes(timed.begin(), timed.begin() + 14)) + obu(1, plain),
         {{5000, 4000}}},
        {"size past the end", obu(1, plain) + Bytes{0x0A, 0x20, 0x00}, {{5000, 4000}}},
        {"not an OBU", obu(1, plain) + Bytes{0x8A, 0x00} + obu(1, timed), {{5000, 4000}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sizes got;
        for (const auto& size : av1MaxFrameSizes(c.samples.data(), c.samples.size()))
            got.emplace_back(size.width, size.height);
        EXPECT_EQ(got, c.sizes);
    }
}

} // namespace
