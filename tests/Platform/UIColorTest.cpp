/*
 * Checks that a colour keeps the components and colour space it was made with, and that getRed
 * turns greys into equal red, green and blue.
 */
#include <ZVUIUtil/Platform/UIColor.h>

#include <gtest/gtest.h>

namespace {

TEST(UIColor, KeepsComponentsExactly) {
    // 1.2 and -0.1 lie outside 0 to 1 on purpose: the colour must not clamp them.
    const auto c = UIColor::colorWithRed(1.2, -0.1, 0.5, 0.25);
    EXPECT_EQ(c->components(), (std::vector<double>{1.2, -0.1, 0.5, 0.25}));
    EXPECT_EQ(CGColorSpaceGetModel(c->colorSpace()), kCGColorSpaceModelRGB);
    double r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(c->getRed(r, g, b, a));
    EXPECT_EQ(r, 1.2);
    EXPECT_EQ(a, 0.25);
}

TEST(UIColor, NamedGreys) {
    struct Case {
        std::shared_ptr<UIColor> color;
        double level;
    };
    for (const auto& c : {Case{UIColor::whiteColor(), 1.0}, Case{UIColor::blackColor(), 0.0},
                          Case{UIColor::darkGrayColor(), 1.0 / 3.0}}) {
        EXPECT_EQ(CGColorSpaceGetModel(c.color->colorSpace()), kCGColorSpaceModelMonochrome);
        // Starting from -1, a value no case expects, shows that getRed wrote all four outputs.
        double r = -1, g = -1, b = -1, a = -1;
        ASSERT_TRUE(c.color->getRed(r, g, b, a));
        EXPECT_EQ(r, c.level);
        EXPECT_EQ(g, c.level);
        EXPECT_EQ(b, c.level);
        EXPECT_EQ(a, 1.0);
    }
    EXPECT_TRUE(UIColor::whiteColor()->isEqual(*UIColor::whiteColor()));
    // Both are white, but one is grey and the other RGB, and equality tells them apart.
    EXPECT_FALSE(UIColor::whiteColor()->isEqual(*UIColor::colorWithRed(1, 1, 1, 1)));
}

} // namespace
