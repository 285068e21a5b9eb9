/*
 * Checks bitmap contexts from creation to release: whose memory they draw on, which parameters
 * they refuse, and how an image is made from them. The central test makes an image twice from the
 * same pixels, first as a copy and then by taking the context's buffer, and expects no visible
 * difference. The remaining tests cover null arguments and the equality of colour spaces.
 * SpaceHolder owns the spaces that the tests pass on as raw pointers.
 */
#include <ZVUIUtil/Platform/CGBitmapContext.h>

#include "support/StoredPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Declare it before the contexts and case tables that use its raw pointers, so that it is
// destroyed after them.
struct SpaceHolder {
    CFHolder<CGColorSpace> rgb{CGColorSpaceCreateDeviceRGB()};
    CFHolder<CGColorSpace> gray{CGColorSpaceCreateDeviceGray()};
};

TEST(CGBitmapContext, OwnBufferStartsZeroAndKeepsCreationValues) {
    SpaceHolder spaces;
    CFHolder<CGContext> context(
        CGBitmapContextCreate(nullptr, 22, 22, 8, 88, spaces.rgb.get(), 0x2002));
    ASSERT_TRUE(context);
    EXPECT_EQ(CGBitmapContextGetWidth(context.get()), 22u);
    EXPECT_EQ(CGBitmapContextGetHeight(context.get()), 22u);
    EXPECT_EQ(CGBitmapContextGetBytesPerRow(context.get()), 88u);
    EXPECT_EQ(CGBitmapContextGetBitmapInfo(context.get()), 0x2002u);
    EXPECT_TRUE(CFEqual(CGBitmapContextGetColorSpace(context.get()), spaces.rgb.get()));
    // The null check has to stop the test, since the loop below reads 22 rows of 88 bytes through
    // this pointer.
    const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(context.get()));
    ASSERT_NE(bytes, nullptr);
    for (size_t i = 0; i < 22 * 88; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(CGBitmapContext, CallersBufferIsUsedAsGiven) {
    SpaceHolder spaces;
    // The filler is not zero, so a context that cleared the caller's memory would be noticed.
    std::vector<uint8_t> buffer(4, 0xAB);
    CFHolder<CGContext> context(
        CGBitmapContextCreate(buffer.data(), 1, 1, 8, 4, spaces.rgb.get(), 0x4002));
    ASSERT_TRUE(context);
    EXPECT_EQ(CGBitmapContextGetData(context.get()), buffer.data());
    EXPECT_EQ(buffer[0], 0xAB);
}

TEST(CGBitmapContext, TakingTheBufferGivesTheCopysImage) {
    // Premultiplied pixels above their alpha and skipped-alpha bytes not 255 are made as the copy
    // makes them; the buffer is taken only from a context held once, owning packed rows in the
    // images' order.
    SpaceHolder spaces;
    // Two rows of two pixels. With alpha last, the second has red 200 above alpha 100, the third
    // has colour under alpha 0, and the fourth is opaque.
    const uint8_t bytes[] = {10, 20, 30, 40, 200, 0, 0, 100, 1, 2, 3, 0, 9, 9, 9, 255};
    struct Case {
        CGBitmapInfo info;
        // 0 leaves the row length to the context; 12 adds 4 bytes of padding to the 8 that two
        // pixels need.
        size_t bytesPerRow;
        bool callersBuffer, retainedElsewhere, taken;
    };
    // The first three cases meet the conditions for taking the buffer. Each of the last four
    // breaks one: byte order, packed rows, ownership, single reference.
    const Case cases[] = {
        {kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big, 0, false, false, true},
        {kCGImageAlphaNoneSkipLast | kCGBitmapByteOrder32Big, 0, false, false, true},
        {kCGImageAlphaNoneSkipLast, 0, false, false, true},
        {kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, 0, false, false, false},
        {kCGImageAlphaPremultipliedLast, 12, false, false, false},
        {kCGImageAlphaPremultipliedLast, 0, true, false, false},
        {kCGImageAlphaPremultipliedLast, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        std::vector<uint8_t> buffer(16 * 2);
        CFHolder<CGContext> context(CGBitmapContextCreate(c.callersBuffer ? buffer.data() : nullptr,
                                                          2, 2, 8, c.bytesPerRow, spaces.rgb.get(),
                                                          c.info));
        ASSERT_TRUE(context);
        auto* data = static_cast<uint8_t*>(CGBitmapContextGetData(context.get()));
        const size_t rowBytes = CGBitmapContextGetBytesPerRow(context.get());
        // Rows are copied one by one because in the padded case the second row starts at byte 12,
        // not 8.
        for (size_t y = 0; y < 2; ++y)
            std::copy(bytes + y * 8, bytes + y * 8 + 8, data + y * rowBytes);
        // The copy has to come first: once the buffer is taken, the context has no data left to
        // copy.
        CFHolder<CGImage> copy(CGBitmapContextCreateImage(context.get()));
        // Raises the count to two during the call. The release right after it balances this before
        // an assertion can leave the test.
        if (c.retainedElsewhere) CGContextRetain(context.get());
        CFHolder<CGImage> taken(ZVBitmapContextCreateImageTakingData(context.get()));
        if (c.retainedElsewhere) CGContextRelease(context.get());
        ASSERT_TRUE(copy && taken);
        EXPECT_EQ(zvtest::storedPixels(taken.get()), zvtest::storedPixels(copy.get()));
        EXPECT_EQ(zvtest::isOpaque(taken.get()), zvtest::isOpaque(copy.get()));
        EXPECT_TRUE(CFEqual(CGImageGetColorSpace(taken.get()), spaces.rgb.get()));
        // When the buffer was not taken, the context must still have its data, although an image
        // was returned.
        EXPECT_EQ(CGBitmapContextGetData(context.get()) == nullptr, c.taken);
    }
    EXPECT_EQ(ZVBitmapContextCreateImageTakingData(nullptr), nullptr);
}

TEST(CGBitmapContext, RefusesWhatItCannotHold) {
    SpaceHolder spaces;
    struct Case {
        const char* what;
        size_t width, height, bits, bytesPerRow;
        CGColorSpaceRef space;
        CGBitmapInfo info;
    };
    // Starts from values accepted elsewhere, such as one 8-bit pixel in 4 bytes with 0x4002, and
    // spoils them. Two pixels need 8 bytes, so 7 is too short. In the overflow case one row,
    // SIZE_MAX / 4 times 4 bytes, still fits in size_t, but eight rows do not.
    const std::vector<Case> cases = {
        {"null space", 1, 1, 8, 4, nullptr, 0x4002},
        {"grey space", 1, 1, 8, 4, spaces.gray.get(), 0x4002},
        {"16 bits", 1, 1, 16, 8, spaces.rgb.get(), 0x4002},
        {"no alpha", 1, 1, 8, 4, spaces.rgb.get(), 0x4000},
        {"16-bit order", 1, 1, 8, 4, spaces.rgb.get(), 0x1002},
        {"empty", 0, 1, 8, 4, spaces.rgb.get(), 0x4002},
        {"short rows", 2, 1, 8, 7, spaces.rgb.get(), 0x4002},
        {"overflow", SIZE_MAX / 4, 8, 8, 0, spaces.rgb.get(), 0x2002},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGBitmapContextCreate(nullptr, c.width, c.height, c.bits, c.bytesPerRow, c.space,
                                        c.info),
                  nullptr)
            << c.what;
}

// The getters answer null or 0 for a null context; the two releases pass by returning.
TEST(CGBitmapContext, GettersAndReleaseTolerateNull) {
    EXPECT_EQ(CGBitmapContextGetData(nullptr), nullptr);
    EXPECT_EQ(CGBitmapContextGetWidth(nullptr), 0u);
    EXPECT_EQ(CGBitmapContextGetBitmapInfo(nullptr), 0u);
    CGContextRelease(nullptr);
    CGColorSpaceRelease(nullptr);
}

// Two holders are needed to show that separately created spaces of one kind are equal, not just
// identical pointers. Alpha is not counted as a component.
TEST(CGColorSpace, EqualityByKind) {
    SpaceHolder a, b;
    EXPECT_TRUE(CFEqual(a.rgb.get(), b.rgb.get()));
    EXPECT_FALSE(CFEqual(a.rgb.get(), a.gray.get()));
    EXPECT_FALSE(CFEqual(a.rgb.get(), nullptr));
    EXPECT_EQ(CGColorSpaceGetNumberOfComponents(a.gray.get()), 1u);
    EXPECT_EQ(CGColorSpaceGetNumberOfComponents(a.rgb.get()), 3u);
}

} // namespace
