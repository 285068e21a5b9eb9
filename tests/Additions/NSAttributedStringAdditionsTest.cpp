/*
 * Checks helpers that build, join and extend attributed strings, down to the attributes of single
 * UTF-16 units. Lengths and ranges count those units while the literals are UTF-8 bytes, so a
 * two-byte "é" is one unit and a four-byte emoji is two. Building and joining give immutable
 * strings; the append and set helpers change a mutable string in place and do nothing when the
 * text, image, font or colour they need is null.
 */
#include <ZVUIUtil/Additions/NSAttributedStringAdditions.h>
#include <ZVUIUtil/Platform/UIImage.h>

#include "support/Attachments.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

using namespace ZVUIAdditions;

namespace {

using Parts = std::vector<std::shared_ptr<NSAttributedString>>;

// The attributes of every UTF-16 unit, in order.
std::vector<NSAttributeDictionary> attributesOf(const NSAttributedString& text) {
    std::vector<NSAttributeDictionary> result;
    // One entry per unit, so an emoji gives two equal entries and the comparison doesn't depend on
    // how the string splits its attribute runs.
    for (NSUInteger i = 0; i < text.length(); ++i)
        result.push_back(text.attributesAtIndex(i));
    return result;
}

Parts plain(std::initializer_list<const char*> texts) {
    Parts parts;
    for (const char* t : texts)
        parts.push_back(zv_attributedString(t));
    return parts;
}

TEST(NSStringAdditions, AttributedStringsCarryExactlyTheGivenAttributes) {
    const auto font = UIFont::systemFontOfSize(12);
    const auto red = UIColor::colorWithRed(1, 0, 0, 1);
    struct Case {
        std::shared_ptr<NSAttributedString> text;
        NSAttributeDictionary expected;
    };
    // A null font or colour must leave its key out rather than store a null under it, so two nulls
    // compare equal to no attributes at all.
    const Case cases[] = {
        {zv_attributedString("abc"), {}},
        {zv_attributedStringWithFont("abc", nullptr, nullptr), {}},
        {zv_attributedStringWithFont("abc", font), {{NSFontAttributeName, font}}},
        {zv_attributedStringWithTextColor("abc", red), {{NSForegroundColorAttributeName, red}}},
        {zv_attributedStringWithFont("abc", font, red),
         {{NSFontAttributeName, font}, {NSForegroundColorAttributeName, red}}},
        {zv_attributedStringWithFont("abc", nullptr, red), {{NSForegroundColorAttributeName, red}}},
        {zv_attributedStringWithAttributes("abc", {{"Custom", red}}), {{"Custom", red}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text->string(), "abc");
        NSRange range;
        EXPECT_EQ(c.text->attributesAtIndex(0, &range), c.expected);
        EXPECT_EQ(range, NSMakeRange(0, 3));
        EXPECT_EQ(std::dynamic_pointer_cast<NSMutableAttributedString>(c.text), nullptr);
    }
}

TEST(NSStringAdditions, NonAsciiLengthsInUtf16Units) {
    const auto red = UIColor::colorWithRed(1, 0, 0, 1);
    // "é" (1 unit), an emoji (2 units), "z".
    const auto text = zv_attributedStringWithTextColor("\xC3\xA9\xF0\x9F\x98\x80z", red);
    // 1 + 2 + 1 = 4; counting bytes would give 2 + 4 + 1 = 7.
    EXPECT_EQ(text->length(), 4u);
    NSRange range;
    // Asking at the last unit and getting the whole range back shows that the colour reaches the
    // end without a gap.
    EXPECT_EQ(text->attribute(NSForegroundColorAttributeName, 3, &range), red);
    EXPECT_EQ(range, NSMakeRange(0, 4));
}

TEST(NSAttributedStringAdditions, CombinePutsSeparatorsBetweenPartsOnly) {
    struct Case {
        Parts parts;
        std::optional<std::string> separator;
        std::string expected;
        NSUInteger length;
    };
    // n parts take n - 1 separators whatever the parts hold. Three letters and two separators of 2
    // units make 3 + 4 = 7; three empty parts still get two separators, "--". The last row mixes
    // widths: "é" 1, the bullet 1 and the emoji 2 make 4 units from 9 bytes.
    const Case cases[] = {
        {plain({"A", "B", "C"}), ", ", "A, B, C", 7},
        {plain({"A", "", "C"}), ", ", "A, , C", 6}, // two separators meet
        {plain({"", "", ""}), "-", "--", 2},
        {plain({"A"}), ", ", "A", 1},
        {{}, ", ", "", 0},
        {plain({"A", "B", "C"}), "", "ABC", 3},
        {plain({"A", "B", "C"}), std::nullopt, "ABC", 3},
        {plain({"\xC3\xA9", "\xF0\x9F\x98\x80"}), "\xE2\x80\xA2",
         "\xC3\xA9\xE2\x80\xA2\xF0\x9F\x98\x80", 4},
    };
    for (const auto& c : cases) {
        const auto joined = zv_combine(c.parts, c.separator);
        EXPECT_EQ(joined->string(), c.expected);
        EXPECT_EQ(joined->length(), c.length) << c.expected;
    }
    EXPECT_EQ(zv_combine(plain({"A", "B", "C"}))->string(), "ABC");
    EXPECT_EQ(zv_combineWithAttributedSeparator(plain({"A", "B"}), nullptr)->string(), "AB");
    EXPECT_EQ(
        zv_combineWithAttributedSeparator(plain({"A", "B"}), zv_attributedString(""))->string(),
        "AB");
}

TEST(NSAttributedStringAdditions, CombineByPositionWhenAPartRepeats) {
    const auto a = zv_attributedString("A");
    // The first and last parts are the same object, so finding the last part by comparing pointers
    // or text would lose the first separator and give "AB+A".
    EXPECT_EQ(zv_combine({a, zv_attributedString("B"), a}, "+")->string(), "A+B+A");
    EXPECT_EQ(zv_combine({a, a}, "+")->string(), "A+A");
    // A null part counts as an empty one.
    EXPECT_EQ(zv_combine({a, nullptr, a}, "+")->string(), "A++A");
}

TEST(NSAttributedStringAdditions, CombineKeepsEachPartsAttributes) {
    const auto bold = UIFont::boldSystemFontOfSize(12);
    const auto red = UIColor::colorWithRed(1, 0, 0, 1);
    const auto blue = UIColor::colorWithRed(0, 0, 1, 1);
    const NSAttributeDictionary none, isBold{{NSFontAttributeName, bold}},
        isRed{{NSForegroundColorAttributeName, red}},
        isBlue{{NSForegroundColorAttributeName, blue}};
    const Parts parts{zv_attributedStringWithFont("Ab", bold),
                      zv_attributedStringWithTextColor("C", red)};

    const auto plainJoin = zv_combine(parts, ", ");
    EXPECT_EQ(plainJoin->string(), "Ab, C");
    // Two bold units, two bare ones for ", " and one red: a plain separator takes nothing from its
    // neighbours.
    EXPECT_EQ(attributesOf(*plainJoin),
              (std::vector<NSAttributeDictionary>{isBold, isBold, none, none, isRed}));

    const auto blueJoin =
        zv_combineWithAttributedSeparator(parts, zv_attributedStringWithTextColor("|", blue));
    EXPECT_EQ(attributesOf(*blueJoin),
              (std::vector<NSAttributeDictionary>{isBold, isBold, isBlue, isRed}));
    EXPECT_EQ(std::dynamic_pointer_cast<NSMutableAttributedString>(blueJoin), nullptr);
}

TEST(NSMutableAttributedStringAdditions, AppendStrings) {
    const auto red = UIColor::colorWithRed(1, 0, 0, 1);
    auto text = NSMutableAttributedString::make("a", {{NSForegroundColorAttributeName, red}});
    // Appended without attributes, so it must not take on the red of the text before it.
    zv_appendString(text, "\xC3\xA9");
    zv_appendString(text, "\xF0\x9F\x98\x80", {{"Custom", red}});
    EXPECT_EQ(text->string(), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(
        attributesOf(*text),
        (std::vector<NSAttributeDictionary>{
            {{NSForegroundColorAttributeName, red}}, {}, {{"Custom", red}}, {{"Custom", red}}}));
    zv_appendString(nullptr, "x"); // nothing to change
}

TEST(NSMutableAttributedStringAdditions, AppendImageAddsOneAttachment) {
    const auto image = zvtest::makeImage(1, 1, [](size_t, size_t) {
        return zvtest::Pixel{1, 2, 3, 255};
    });
    auto text = NSMutableAttributedString::make("ab");
    zv_appendImage(text, image);
    ASSERT_EQ(text->length(), 3u);
    // The three added bytes are U+FFFC, the object replacement character, which stands for the
    // attachment as one unit at index 2.
    EXPECT_EQ(text->string(), "ab\xEF\xBF\xBC");
    zvtest::expectImageAttachment(*text, 2, image);

    zv_appendImage(text, nullptr);
    EXPECT_EQ(text->length(), 3u);
}

TEST(NSMutableAttributedStringAdditions, SettersCoverThePresentLengthOnly) {
    const auto font = UIFont::systemFontOfSize(12);
    const auto bold = UIFont::boldSystemFontOfSize(12);
    const auto red = UIColor::colorWithRed(1, 0, 0, 1);

    auto empty = NSMutableAttributedString::make();
    // With no text there is nothing to carry the attributes, and they aren't kept for later: the
    // "x" appended below has none.
    zv_setFont(empty, font);
    zv_setTextColor(empty, red);
    EXPECT_EQ(empty->length(), 0u);
    zv_appendString(empty, "x");
    EXPECT_EQ(empty->attributesAtIndex(0), NSAttributeDictionary{});

    // "é😀" then "b": the setters reach the first three units, replace the old font, keep the
    // other attributes, and leave text appended later alone.
    auto text = NSMutableAttributedString::make("\xC3\xA9", {{NSFontAttributeName, bold}});
    zv_appendString(text, "\xF0\x9F\x98\x80", {{"Custom", red}});
    // The text now has 1 + 2 = 3 units, so the setters cover indexes 0 to 2, and "b" arrives
    // afterwards at index 3.
    zv_setFont(text, font);
    zv_setTextColor(text, red);
    zv_appendString(text, "b");
    const NSAttributeDictionary both{{NSFontAttributeName, font},
                                     {NSForegroundColorAttributeName, red}};
    auto withCustom = both;
    withCustom["Custom"] = red;
    EXPECT_EQ(attributesOf(*text),
              (std::vector<NSAttributeDictionary>{both, withCustom, withCustom, {}}));

    // Null font or colour sets nothing.
    const auto before = text->copy();
    zv_setFont(text, nullptr);
    zv_setTextColor(text, nullptr);
    zv_setFont(nullptr, font);
    EXPECT_TRUE(text->isEqualToAttributedString(*before));
}

} // namespace
