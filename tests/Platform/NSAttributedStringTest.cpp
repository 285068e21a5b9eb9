/*
 * Pins down how attributed strings measure, store and edit text that goes in and out as UTF-8 but
 * is indexed in UTF-16 units. The tests build a string with make, edit mutable ones step by step,
 * and read the result back through length, string and the attribute lookups. Those lookups can
 * also fill in a range, the run of units around the index that shares the answer, so the tests see
 * how edits split and join runs. Expected ranges are therefore unit positions, not byte offsets.
 */
#include <ZVUIUtil/Platform/NSAttributedString.h>
#include <ZVUIUtil/Platform/UIColor.h>

#include <gtest/gtest.h>

namespace {

TEST(NSAttributedString, LengthCountsUtf16Units) {
    struct Case {
        const char* text;
        NSUInteger length;
    };
    // A code point up to U+FFFF counts one unit and a higher one counts two, so the letters around
    // an emoji give 1 + 2 + 1 = 4. A byte that belongs to no well-formed sequence counts one unit
    // by itself: the whole emoji is 2 units, but its first three bytes alone are 3.
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},           // é precomposed
        {"e\xCC\x81", 2},          // e and a combining acute
        {"\xE2\x82\xAC", 1},       // €
        {"\xF0\x9F\x98\x80", 2},   // an emoji: a surrogate pair
        {"a\xF0\x9F\x98\x80z", 4}, // letters around an emoji
        {"\xEF\xBF\xBC", 1},       // the attachment character
        {"\xFF", 1},               // malformed: a byte that never starts UTF-8
        {"\xC3", 1},               // truncated two-byte sequence
        {"\xC0\xAF", 2},           // overlong encoding: two bad bytes
        {"\xED\xA0\x80", 3},       // an encoded surrogate: three bad bytes
        {"\xF0\x9F\x98", 3},       // truncated four-byte sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSAttributedString::make(c.text)->length(), c.length) << c.text;
        // Malformed bytes come back as they went in; counting them must not replace them in the
        // stored text.
        EXPECT_EQ(NSAttributedString::make(c.text)->string(), c.text);
    }
}

TEST(NSAttributedString, InitialAttributesCoverEverything) {
    const auto red = UIColor::colorWithRed(1, 0, 0, 1);
    const auto text = NSAttributedString::make("x\xF0\x9F\x98\x80y", {{"NSColor", red}});
    NSRange range;
    // Unit 3 is the "y": "x" is unit 0 and the emoji takes 1 and 2. The run is 4 units long
    // although the text has 6 bytes.
    EXPECT_EQ(text->attributesAtIndex(3, &range), (NSAttributeDictionary{{"NSColor", red}}));
    EXPECT_EQ(range, NSMakeRange(0, 4));
    // The literal key "NSColor" and the constant name the same attribute, so a value stored under
    // one is found under the other.
    EXPECT_EQ(text->attribute(NSForegroundColorAttributeName, 0), red);
    // An index equal to the length is accepted and answers with no attributes and an empty range
    // at the end.
    EXPECT_EQ(text->attributesAtIndex(4, &range), NSAttributeDictionary{});
    EXPECT_EQ(range, NSMakeRange(4, 0));
}

// The edits build on one another, so each expected range depends on all the edits above it.
TEST(NSMutableAttributedString, AddAttributeSplitsReplacesAndClamps) {
    const auto red = UIColor::colorWithRed(1, 0, 0, 1);
    const auto blue = UIColor::colorWithRed(0, 0, 1, 1);
    const auto marker = UIColor::blackColor();
    // "😀abc": the emoji takes units 0 and 1.
    auto text = NSMutableAttributedString::make("\xF0\x9F\x98\x80"
                                                "abc",
                                                {{"Marker", marker}});
    // Units 2 and 3 are "a" and "b". The single run becomes three, units 0–1, 2–3 and 4, and the
    // marker stays on each of them.
    text->addAttribute(NSForegroundColorAttributeName, red, NSMakeRange(2, 2));
    NSRange range;
    EXPECT_EQ(text->attributesAtIndex(1, &range), (NSAttributeDictionary{{"Marker", marker}}));
    EXPECT_EQ(range, NSMakeRange(0, 2));
    EXPECT_EQ(text->attributesAtIndex(2, &range),
              (NSAttributeDictionary{{"Marker", marker}, {NSForegroundColorAttributeName, red}}));
    EXPECT_EQ(range, NSMakeRange(2, 2));
    // A missing attribute gives null, yet the range is still filled in, here with the "c" at unit
    // 4.
    EXPECT_EQ(text->attribute(NSForegroundColorAttributeName, 4, &range), nullptr);
    EXPECT_EQ(range, NSMakeRange(4, 1));

    // A later value replaces the earlier one; the range beyond the end is ignored.
    text->addAttribute(NSForegroundColorAttributeName, blue, NSMakeRange(3, 100));
    EXPECT_EQ(text->attribute(NSForegroundColorAttributeName, 2), red);
    EXPECT_EQ(text->attribute(NSForegroundColorAttributeName, 3, &range), blue);
    EXPECT_EQ(range, NSMakeRange(3, 2));
    EXPECT_EQ(text->length(), 5u);

    // A null value and an empty or out-of-bounds range change nothing.
    const auto before = text->copy();
    // Null is not a way to remove an attribute: if it were, the red and blue set above would be
    // lost here.
    text->addAttribute(NSForegroundColorAttributeName, nullptr, NSMakeRange(0, 5));
    text->addAttribute(NSForegroundColorAttributeName, blue, NSMakeRange(1, 0));
    // The start, 9, already lies past the length of 5, so clamping leaves nothing to change.
    text->addAttribute(NSForegroundColorAttributeName, blue, NSMakeRange(9, 3));
    EXPECT_TRUE(text->isEqualToAttributedString(*before));

    // Removing the colour everywhere merges the runs again.
    text->removeAttribute(NSForegroundColorAttributeName, NSMakeRange(0, 5));
    EXPECT_EQ(text->attributesAtIndex(0, &range), (NSAttributeDictionary{{"Marker", marker}}));
    EXPECT_EQ(range, NSMakeRange(0, 5));
}

TEST(NSMutableAttributedString, AppendKeepsEachPiecesAttributes) {
    const auto red = UIColor::colorWithRed(1, 0, 0, 1);
    auto text = NSMutableAttributedString::make("ab", {{NSForegroundColorAttributeName, red}});
    // The appended piece has no attributes and must not take on the red of the text it joins. Its
    // two bytes are one unit, which makes the length 3.
    text->appendAttributedString(NSAttributedString::make("\xC3\xA9"));
    text->appendAttributedString(nullptr);
    EXPECT_EQ(text->string(), "ab\xC3\xA9");
    EXPECT_EQ(text->length(), 3u);
    EXPECT_EQ(text->attribute(NSForegroundColorAttributeName, 1), red);
    EXPECT_EQ(text->attributesAtIndex(2), NSAttributeDictionary{});

    // Appending to itself doubles the text.
    text->appendAttributedString(*text);
    EXPECT_EQ(text->string(), "ab\xC3\xA9"
                              "ab\xC3\xA9");
    EXPECT_EQ(text->length(), 6u);
    // Unit 3 is the copied "a", which is red again; unit 5 is the copied "é", which still has no
    // colour.
    EXPECT_EQ(text->attribute(NSForegroundColorAttributeName, 3), red);
    EXPECT_EQ(text->attribute(NSForegroundColorAttributeName, 5), nullptr);
}

TEST(NSAttributedString, CopiesAreIndependent) {
    auto text = NSMutableAttributedString::make("ab");
    const auto frozen = text->copy();
    // The copy's dynamic type is not the mutable class, so nobody can cast the snapshot back and
    // edit it.
    EXPECT_EQ(std::dynamic_pointer_cast<NSMutableAttributedString>(frozen), nullptr);
    auto again = frozen->mutableCopy();
    // Values are not checked against their key: a colour is accepted under the font's name. One
    // attribute is enough to make the strings unequal below, since both texts are still "ab".
    text->addAttribute(NSFontAttributeName, UIColor::blackColor(), NSMakeRange(0, 1));
    again->appendAttributedString(NSAttributedString::make("c"));
    EXPECT_TRUE(frozen->isEqualToAttributedString(*NSAttributedString::make("ab")));
    EXPECT_FALSE(text->isEqualToAttributedString(*frozen));
    EXPECT_EQ(again->string(), "abc");
}

TEST(NSTextAttachment, AttachmentStringIsOneCharacter) {
    const auto attachment = NSTextAttachment::make();
    EXPECT_EQ(attachment->image(), nullptr);
    EXPECT_EQ(attachment->bounds(), CGRect{});
    const auto text = NSAttributedString::attributedStringWithAttachment(attachment);
    EXPECT_EQ(text->length(), 1u);
    EXPECT_EQ(text->string(), "\xEF\xBF\xBC");
    EXPECT_EQ(text->attributesAtIndex(0),
              (NSAttributeDictionary{{NSAttachmentAttributeName, attachment}}));
    // With a null attachment the dictionary is empty, rather than holding the attachment key with
    // a null value.
    EXPECT_EQ(NSAttributedString::attributedStringWithAttachment(nullptr)->attributesAtIndex(0),
              NSAttributeDictionary{});
}

} // namespace
