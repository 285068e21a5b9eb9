/*
 * Exercises the passage between CGColor and TRColor in both directions. A colour already in the
 * sRGB space is copied component by component, while one from another space is painted into a
 * single 8-bit pixel and read back, so it returns rounded and premultiplied. The shared sRGB space
 * is built once per process, and its failure is remembered too, which is why that case runs in a
 * child process of its own.
 */
#include <ZVUIUtil/Platform/CGColor.h>
#include <ZVUIUtil/Platform/CGColorMatching.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>
#include <ZVUIUtil/Utility/TRColor.h>

#include "support/TestProfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// The components must hold one value for each channel of the space plus the alpha, since
// CGColorCreate gets a bare pointer with no length. The holder takes over the reference that the
// create call returns.
CFHolder<const CGColor> makeColor(CGColorSpaceRef space, std::vector<double> components) {
    return CFHolder<const CGColor>(CGColorCreate(space, components.data()));
}

// Exact on purpose: only the double nearest to k / 255 comes back from the rounding. 0.3 would
// fail, as 76.5 rounds to 77 and 77 / 255 is about 0.302.
void expectMultipleOf255(double v) {
    EXPECT_EQ(std::round(v * 255.0) / 255.0, v) << v;
}

TEST(GraphicsUtilities, SRGBSpaceIsBuiltOnceAcrossThreads) {
    std::vector<CGColorSpaceRef> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The vector has its full size before the first thread starts, and each thread writes only its
    // own element, so no lock is needed. Reading waits for the joins.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = CGColorSpaceGetSRGB(); });
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (CGColorSpaceRef space : seen)
        EXPECT_EQ(space, seen[0]);
    EXPECT_EQ(CGColorSpaceGetSRGB(), seen[0]);
    EXPECT_EQ(ZVGraphicsUtilitiesProfileCreationCountForTesting(), 1u);
    EXPECT_EQ(CGColorSpaceGetModel(seen[0]), kCGColorSpaceModelRGB);
    // The library's sRGB profile: the same space the platform's built-in sRGB makes.
    CFHolder<CGColorSpace> builtIn(ZVColorSpaceCreateSRGB());
    EXPECT_TRUE(CFEqual(seen[0], builtIn.get()));
}

TEST(GraphicsUtilities, NoProfileMeansNoSpaceForGood) {
    // A fresh process, so that the once-only build runs with the failing profile.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The checks inside the child reach the parent only as an exit status, 0 when all four hold.
    // The failure is switched off before the second call to show that a null space is kept and not
    // built again.
    EXPECT_EXIT(
        {
            ZVGraphicsUtilitiesSetProfileCreationFailsForTesting(true);
            const bool nullSpace = CGColorSpaceGetSRGB() == nullptr;
            ZVGraphicsUtilitiesSetProfileCreationFailsForTesting(false);
            const bool stillNull = CGColorSpaceGetSRGB() == nullptr;
            const CGColor* created = TRColor(0.2, 0.4, 0.6, 0.5).CreateCGColor();
            CFHolder<CGColorSpace> rgb(CGColorSpaceCreateDeviceRGB());
            auto red = makeColor(rgb.get(), {1, 0, 0, 1});
            const bool black = TRColor(red.get()) == TRColor::kBlack;
            std::exit(nullSpace && stillNull && created == nullptr && black ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TRColorCoreGraphics, SRGBColourIsTakenOverExactly) {
    auto color = makeColor(CGColorSpaceGetSRGB(), {0.2, 0.4, 0.6, 0.5});
    // 0.2, 0.4 and 0.6 are 51, 102 and 153 parts of 255, so the alpha is the telling value: a pass
    // through a pixel would make it 128 / 255 and premultiply the rest.
    EXPECT_EQ(TRColor(color.get()), TRColor(0.2, 0.4, 0.6, 0.5));
}

TEST(TRColorCoreGraphics, OtherSpacesAreQuantisedThroughOnePixel) {
    CFHolder<CGColorSpace> rgb(CGColorSpaceCreateDeviceRGB());
    CFHolder<CGColorSpace> linear(testprofiles::createSpace(testprofiles::linearRGB()));
    for (CGColorSpaceRef space : {rgb.get(), linear.get()}) {
        auto color = makeColor(space, {0.3, 0.55, 0.81, 1});
        const TRColor c(color.get());
        expectMultipleOf255(c.red);
        expectMultipleOf255(c.green);
        expectMultipleOf255(c.blue);
        EXPECT_EQ(c.alpha, 1.0);
    }
    // Device RGB matches as sRGB: the nearest byte of each component.
    auto color = makeColor(rgb.get(), {0.3, 0.55, 0.81, 1});
    // Scaled by 255 the components are 76.5, 140.25 and 206.55, which round to 77, 140 and 207.
    EXPECT_EQ(TRColor(color.get()), TRColor(77 / 255.0, 140 / 255.0, 207 / 255.0, 1));
    // Linear 0.2158 is sRGB 0.5.
    auto mid = makeColor(linear.get(), {0.2158, 0.2158, 0.2158, 1});
    // The tolerance admits the bytes 127 to 129.
    EXPECT_NEAR(TRColor(mid.get()).red, 128 / 255.0, 1.5 / 255.0);

    // Translucent red comes back premultiplied.
    auto red = makeColor(rgb.get(), {1, 0, 0, 0.5});
    // Alpha 0.5 is 127.5 and rounds to 128; full red multiplied by that alpha is 128 as well.
    EXPECT_EQ(TRColor(red.get()), TRColor(128 / 255.0, 0, 0, 128 / 255.0));
}

TEST(TRColorCoreGraphics, GreyColoursKeepTheirAlpha) {
    CFHolder<CGColorSpace> gray(CGColorSpaceCreateDeviceGray());
    auto opaque = makeColor(gray.get(), {0.6, 1});
    const TRColor a(opaque.get());
    EXPECT_EQ(a.alpha, 1.0);
    EXPECT_EQ(a.red, a.green);
    EXPECT_EQ(a.green, a.blue);
    EXPECT_NEAR(a.red, 0.6, 1.0 / 255.0);
    auto translucent = makeColor(gray.get(), {0.6, 0.5});
    const TRColor b(translucent.get());
    EXPECT_EQ(b.alpha, 128 / 255.0);
    // Premultiplied again: 0.6 times the alpha 0.5 is 0.3, give or take one byte step.
    EXPECT_NEAR(b.red, 0.3, 1.0 / 255.0);
}

TEST(TRColorCoreGraphics, ConvertColorSpaceRules) {
    CFHolder<CGColorSpace> rgb(CGColorSpaceCreateDeviceRGB());
    CFHolder<CGColorSpace> rgb2(CGColorSpaceCreateDeviceRGB());
    // Neither the out-of-range components nor the long fraction would survive a trip through
    // bytes, so getting them back proves that no pixel was painted.
    const TRColor odd(1.2, -0.1, 0.123456789, 0.3);
    EXPECT_EQ(odd.ConvertColorSpace(rgb.get(), rgb2.get()), odd); // equal spaces: unchanged
    EXPECT_EQ(odd.ConvertColorSpace(nullptr, rgb.get()), TRColor::kBlack);
    EXPECT_EQ(odd.ConvertColorSpace(rgb.get(), nullptr), TRColor::kBlack);
    EXPECT_EQ(TRColor(nullptr), TRColor::kBlack);
    // Out-of-range components are clamped by the fill: 1.2 → 255, −0.1 → 0.
    const TRColor c =
        TRColor(1.2, -0.1, 0.5, 1).ConvertColorSpace(rgb.get(), CGColorSpaceGetSRGB());
    EXPECT_EQ(c.red, 1.0);
    EXPECT_EQ(c.green, 0.0);
    expectMultipleOf255(c.blue);
}

TEST(TRColorCoreGraphics, CreateCGColorHandsComponentsUnchanged) {
    CFHolder<const CGColor> color(TRColor(1.2, -0.1, 0.5, 1).CreateCGColor());
    ASSERT_TRUE(color);
    // Compares pointers: the colour refers to the shared space itself.
    EXPECT_EQ(CGColorGetColorSpace(color.get()), CGColorSpaceGetSRGB());
    // Three channels and the alpha. The assertion stops the test before c[3] could be read from a
    // shorter array.
    ASSERT_EQ(CGColorGetNumberOfComponents(color.get()), 4u);
    const double* c = CGColorGetComponents(color.get());
    EXPECT_EQ(c[0], 1.2);
    EXPECT_EQ(c[1], -0.1);
    EXPECT_EQ(c[2], 0.5);
    EXPECT_EQ(c[3], 1.0);
    EXPECT_EQ(TRColor(color.get()), TRColor(1.2, -0.1, 0.5, 1)); // and back, exactly
}

} // namespace
