/*
 * Finds the maximum frame sizes declared in a run of AV1 data. The outer walk steps from one OBU
 * to the next by its header and length, and hands each sequence header's payload to a bit-level
 * parser. That parser reads the fields ahead of the size only to get past them, since their
 * presence and widths depend on earlier flags. Broken data ends the walk or drops one header;
 * sizes already found are kept.
 */
#include <ZVUIUtil/Platform/Codecs/AV1SequenceHeader.h>

#include <optional>

namespace zvimageio {
namespace {

constexpr unsigned kSequenceHeader = 1;

// Reads bits most significant first; reading past the end leaves `overrun` set and yields zeros.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint32_t read(unsigned count) {
        uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i, ++bit_) {
            const bool inside = bit_ / 8 < size_;
            overrun |= !inside;
            // Each bit enters at the low end: reading 3 bits of 0xA0 gives 1, 0, 1, which is 5.
            value = value << 1 | (inside ? data_[bit_ / 8] >> (7 - bit_ % 8) & 1u : 0u);
        }
        return value;
    }

    // A variable-length code of leading zeros, a one and as many bits again.
    void skipUvlc() {
        unsigned zeros = 0;
        // Reads past the end yield zeros, so without the overrun test this loop would not stop.
        // The code 00101 is two zeros, the one, then two more bits to skip.
        while (!overrun && read(1) == 0)
            ++zeros;
        if (zeros < 32) read(zeros);
    }

    bool overrun = false;

private:
    const uint8_t* data_;
    size_t size_;
    size_t bit_ = 0;
};

// A little-endian base-128 number of at most 8 bytes at `at`, which advances past it.
std::optional<uint64_t> readLeb128(const uint8_t* data, size_t size, size_t& at) {
    uint64_t value = 0;
    // Each byte gives 7 bits, lowest first: 0x96 0x01 is 22 + (1 << 7) = 150. Data that ends
    // early, or an eighth byte with its top bit still set, gives no value.
    for (unsigned i = 0; i < 8 && at < size; ++i) {
        const uint8_t byte = data[at++];
        value |= uint64_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) return value;
    }
    return std::nullopt;
}

std::optional<AV1FrameSize> parseSequenceHeader(const uint8_t* data, size_t size) {
    BitReader bits(data, size);
    bits.read(4); // seq_profile, still_picture
    const bool reducedStillPictureHeader = bits.read(1);
    if (reducedStillPictureHeader) {
        bits.read(5); // seq_level_idx
    } else {
        bool decoderModelInfo = false;
        unsigned bufferDelayLength = 0;
        if (bits.read(1)) {                    // timing_info_present_flag
            bits.read(32);                     // num_units_in_display_tick
            bits.read(32);                     // time_scale
            if (bits.read(1)) bits.skipUvlc(); // num_ticks_per_picture_minus_1
            decoderModelInfo = bits.read(1);
            if (decoderModelInfo) {
                // Kept for the operating points below, whose delay fields have this width.
                bufferDelayLength = bits.read(5) + 1;
                bits.read(32); // num_units_in_decoding_tick
                bits.read(10); // buffer_removal_time and frame_presentation_time lengths
            }
        }
        const bool initialDisplayDelay = bits.read(1);
        const unsigned operatingPoints = bits.read(5) + 1;
        for (unsigned i = 0; i < operatingPoints && !bits.overrun; ++i) {
            bits.read(12);                      // operating_point_idc
            if (bits.read(5) > 7) bits.read(1); // seq_level_idx, seq_tier
            // Two delays and a one-bit flag: a length of 10 skips 21 bits.
            if (decoderModelInfo && bits.read(1)) bits.read(2 * bufferDelayLength + 1);
            if (initialDisplayDelay && bits.read(1)) bits.read(4);
        }
    }
    // Widths of 1 to 16 bits, and sizes stored less one: 1919 in 11 bits means 1920. The largest
    // result is 65536.
    const unsigned widthBits = bits.read(4) + 1, heightBits = bits.read(4) + 1;
    const uint64_t width = uint64_t(bits.read(widthBits)) + 1;
    const uint64_t height = uint64_t(bits.read(heightBits)) + 1;
    // One test here covers all the reads above, as those past the end only yield zeros.
    if (bits.overrun) return std::nullopt;
    return AV1FrameSize{uint32_t(width), uint32_t(height)};
}

} // namespace

std::vector<AV1FrameSize> av1MaxFrameSizes(const uint8_t* samples, size_t size) {
    std::vector<AV1FrameSize> sizes;
    for (size_t at = 0; at < size;) {
        const uint8_t header = samples[at++];
        if (header & 0x80) break; // the forbidden bit: not an OBU
        const unsigned type = header >> 3 & 0xF;
        if (header & 0x04) ++at; // the extension byte
        // The extension byte may lie past the end; size - at would then wrap round.
        if (at > size) break;
        // Without a length field the OBU runs to the end of the data.
        size_t length = size - at;
        if (header & 0x02) {
            const auto declared = readLeb128(samples, size, at);
            // `at` is now past the length bytes, so this compares with what really remains.
            if (!declared || *declared > size - at) break;
            length = size_t(*declared);
        }
        if (type == kSequenceHeader)
            if (const auto frame = parseSequenceHeader(samples + at, length))
                sizes.push_back(*frame);
        at += length;
    }
    return sizes;
}

} // namespace zvimageio
