/*
 * Pins down the record of colours found for an image: its default state, the table that describes
 * its colour fields, and the colours it derives for selected and dimmed text. The table ties each
 * name to a pointer to member, so the tests check both the order of the entries and the member
 * each one reaches. The other spellings are rebuilt from the member name and compared, which makes
 * a new or renamed field fail until its entry agrees.
 */
#include <ZVUIUtil/Utility/AnalyzedImageColors.h>

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

TEST(AnalyzedImageColors, ConstructsBlackAndInvalid) {
    const AnalyzedImageColors record;
    for (const TRColor* c :
         {&record.backgroundColor, &record.textPrimaryColor, &record.textSecondaryColor,
          &record.textPrimaryAlternateColor, &record.textSecondaryAlternateColor,
          &record.textPrimaryShadowColor, &record.textSecondaryShadowColor,
          &record.textPrimaryAlternateShadowColor, &record.textSecondaryAlternateShadowColor})
        EXPECT_EQ(*c, TRColor::kBlack);
    EXPECT_EQ(record.borderMarginPercentage, 0.0);
    EXPECT_FALSE(record.isValid || record.isBackgroundLight || record.isTextPrimaryLight ||
                 record.isTextSecondaryLight || record.hasBorderMargin);
}

TEST(AnalyzedImageColors, FieldTableNamesEachColourInFieldOrder) {
    AnalyzedImageColors record;
    const std::pair<std::string_view, const TRColor*> expected[] = {
        {"backgroundColor", &record.backgroundColor},
        {"textPrimaryColor", &record.textPrimaryColor},
        {"textSecondaryColor", &record.textSecondaryColor},
        {"textPrimaryAlternateColor", &record.textPrimaryAlternateColor},
        {"textSecondaryAlternateColor", &record.textSecondaryAlternateColor},
        {"textPrimaryShadowColor", &record.textPrimaryShadowColor},
        {"textSecondaryShadowColor", &record.textSecondaryShadowColor},
        {"textPrimaryAlternateShadowColor", &record.textPrimaryAlternateShadowColor},
        {"textSecondaryAlternateShadowColor", &record.textSecondaryAlternateShadowColor},
    };
    // A fatal check, since the loop below indexes the table by the length of `expected`.
    ASSERT_EQ(kAnalyzedImageColorFields.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(kAnalyzedImageColorFields[i].name, expected[i].first);
        // Compares addresses, not colours. All the fields start out black, so two swapped entries
        // would pass a comparison by value.
        EXPECT_EQ(&(record.*kAnalyzedImageColorFields[i].color), expected[i].second) << i;
    }
}

// The lower-case words of a camel-case name: "textPrimaryColor" gives text, primary, color.
std::vector<std::string> camelCaseWords(std::string_view name) {
    // Starts with one empty word so that back() is valid from the first letter. A name that began
    // with a capital would keep that empty word in front.
    std::vector<std::string> words(1);
    for (const char c : name) {
        if (std::isupper(static_cast<unsigned char>(c))) words.emplace_back();
        words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return words;
}

// Joins the words from `from` up to but not including `to`, with separators only between them; an
// empty range gives an empty string.
std::string joined(const std::vector<std::string>& words, size_t from, size_t to, char separator) {
    std::string text;
    for (size_t i = from; i < to; ++i)
        text += (i > from ? std::string(1, separator) : "") + words[i];
    return text;
}

// Each field's other names are the words of its name: the label without "text" and "color", the
// CSS name without "color", the snake-case name whole, the short name the label's initials.
TEST(AnalyzedImageColors, FieldNamesAgreeWithTheMemberNames) {
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        const std::vector<std::string> words = camelCaseWords(field.name);
        // The label and the CSS name below drop the last word unseen, so the test stops here if it
        // is something else.
        ASSERT_EQ(words.back(), "color") << field.name;
        const size_t first = words.front() == "text" ? 1 : 0;
        // For textPrimaryAlternateShadowColor the label is "primary alternate shadow", the CSS
        // name "text-primary-alternate-shadow", the snake-case name
        // "text_primary_alternate_shadow_color" and the short name "pas".
        EXPECT_EQ(field.label, joined(words, first, words.size() - 1, ' ')) << field.name;
        EXPECT_EQ(field.cssName, joined(words, 0, words.size() - 1, '-')) << field.name;
        EXPECT_EQ(field.snakeName, joined(words, 0, words.size(), '_')) << field.name;
        std::string initials;
        // Stops before the last word, so "color" adds no initial.
        for (size_t i = first; i + 1 < words.size(); ++i)
            initials += words[i].front();
        // The background is the exception to the rule: its initials would be just "b".
        EXPECT_EQ(field.shortName, field.color == &AnalyzedImageColors::backgroundColor
                                       ? std::string("bg")
                                       : initials)
            << field.name;
    }
}

// An invalid record gives dark grey with white text whatever the flags. A valid one gives its
// secondary colour when both flags are set; otherwise a veil of black on a light background or
// white on a dark one, at alpha 0.25 if only the first flag is set and weaker if the first is not.
TEST(AnalyzedImageColors, SelectionColours) {
    const TRColor secondary(0.3, 0.6, 0.9, 1);
    // This grey and the next are one 8-bit step apart, on either side of the border between light
    // and dark.
    const TRColor atThreshold(118 / 255.0, 118 / 255.0, 118 / 255.0, 1); // light
    const TRColor justDark(117 / 255.0, 117 / 255.0, 117 / 255.0, 1);
    // The float 0.15 widened to double, which is not the same number as the double 0.15.
    const double weak = 0.15000000596046448;
    struct Case {
        bool valid, backgroundLight;
        TRColor secondaryColor;
        bool first, second;
        TRColor selection, text;
    };
    // The last two cases set the background flag against the secondary colour: text on a selection
    // filled with that colour follows the fill's own lightness, so the light grey gets black text
    // although the background is dark.
    const Case cases[] = {
        {false, true, secondary, true, true, TRColor::kDarkGray, TRColor::kWhite},
        {false, false, secondary, false, false, TRColor::kDarkGray, TRColor::kWhite},
        {true, true, secondary, true, false, TRColor(0, 0, 0, 0.25), TRColor::kBlack},
        {true, true, secondary, false, true, TRColor(0, 0, 0, weak), TRColor::kBlack},
        {true, true, secondary, false, false, TRColor(0, 0, 0, weak), TRColor::kBlack},
        {true, false, secondary, true, false, TRColor(1, 1, 1, 0.25), TRColor::kWhite},
        {true, false, secondary, false, false, TRColor(1, 1, 1, weak), TRColor::kWhite},
        {true, false, atThreshold, true, true, atThreshold, TRColor::kBlack},
        {true, true, justDark, true, true, justDark, TRColor::kWhite},
    };
    for (const Case& c : cases) {
        AnalyzedImageColors record;
        record.isValid = c.valid;
        record.isBackgroundLight = c.backgroundLight;
        record.textSecondaryColor = c.secondaryColor;
        EXPECT_EQ(record.GetSelectionColorForState(c.first, c.second), c.selection);
        EXPECT_EQ(record.GetSelectedRowTextColorForState(c.first, c.second), c.text);
    }
}

// Alpha goes from 0.8 to 0.4 while red, green and blue stay as they were. The record is left at
// its defaults, so the result depends on the colour passed in and not on an analysed image.
TEST(AnalyzedImageColors, DimmedHalvesAlphaOnly) {
    AnalyzedImageColors record;
    EXPECT_EQ(record.GetDimmedTextColorForColor(TRColor(0.2, 0.4, 0.6, 0.8)),
              TRColor(0.2, 0.4, 0.6, 0.4));
}

} // namespace
