/*
 * Checks how an ImageReport is rendered as JSON, terminal text and CSS, along with the helpers
 * these share for hex values, escaping, class names, contrast levels and swatches. Most tests fill
 * a report, by sampleReport or by hand, render it and compare the result with literal text, parsed
 * JSON or values worked out from the same record. The table kAnalyzedImageColorFields ties them
 * together: it gives each colour's name and member, and its order is the order expected in the
 * output. A report whose status is a failure takes a separate, shorter form in all three formats.
 */
#include <ZVUIService/Report.h>

#include <ZVUIService/AccessibleColors.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zvui {
namespace {

// The report's colour i, in the record's field order.
TRColor& colorAt(ImageReport& report, size_t i) {
    // The table holds pointers to members, so one index reads or writes the same colour in
    // whichever report is passed.
    return report.colors.*kAnalyzedImageColorFields[i].color;
}

ImageReport sampleReport() {
    ImageReport report;
    report.file = "art/cover.png";
    report.width = 640;
    report.height = 480;
    for (size_t i = 0; i < kAnalyzedImageColorFields.size(); ++i) {
        // Red differs for each field, so two swapped colours would show. The blue value needs 17
        // significant digits, so a writer that shortens doubles would be caught.
        colorAt(report, i) = TRColor(0.1 * static_cast<double>(i), 0.2, 0.30000000000000004, 1);
    }
    // One alpha below 1, so that one hex value carries alpha digits.
    report.colors.textPrimaryShadowColor.alpha = 0.5;
    report.colors.isValid = true;
    report.colors.isTextPrimaryLight = true;
    return report;
}

TEST(ReportTest, HexRoundsClampsAndAddsAlphaBelowOne) {
    struct Case {
        TRColor color;
        const char* hex;
    };
    // Alpha is judged after clamping: 0 adds its two digits, while 1.5 counts as 1 and adds none.
    // A NaN channel gives 00.
    const Case cases[] = {
        {TRColor(0, 0, 0, 1), "#000000"},
        {TRColor(1, 1, 1, 1), "#FFFFFF"},
        {TRColor(1.2, -0.3, 0.5, 1), "#FF0080"}, // clamped; 127.5 rounds up
        {TRColor(0.5 / 255.0, 1.49 / 255.0, 254.5 / 255.0, 1), "#0101FF"}, // halves away from 0
        {TRColor(1, 0, 0, 0.5), "#FF000080"},
        {TRColor(0, 0, 1, 0), "#0000FF00"},
        {TRColor(0, 0, 1, 1.5), "#0000FF"},
        {TRColor(std::numeric_limits<double>::quiet_NaN(), 0, 0, 1), "#000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hexString(c.color), c.hex) << c.color.red << " " << c.color.alpha;
    }
}

TEST(ReportTest, JsonCarriesTheFullRecordWithRoundTrippingDoubles) {
    ImageReport report = sampleReport();
    // An ordered_json keeps the keys in the order of the text; the plain json type would sort them
    // and hide a wrong field order from the loop below.
    const auto json = nlohmann::ordered_json::parse(reportToJsonText(report, 0, -1));
    EXPECT_EQ(json["file"], "art/cover.png");
    EXPECT_EQ(json["width"], 640);
    EXPECT_EQ(json["height"], 480);
    EXPECT_FALSE(json.contains("error"));
    ASSERT_EQ(json["colors"].size(), 9u);
    size_t i = 0;
    for (const auto& [name, value] : json["colors"].items()) {
        EXPECT_EQ(name, kAnalyzedImageColorFields[i].name);
        // Through text and back, bit for bit.
        EXPECT_EQ(value["red"].get<double>(), colorAt(report, i).red);
        EXPECT_EQ(value["green"].get<double>(), colorAt(report, i).green);
        EXPECT_EQ(value["blue"].get<double>(), colorAt(report, i).blue);
        EXPECT_EQ(value["alpha"].get<double>(), colorAt(report, i).alpha);
        EXPECT_EQ(value["hex"], hexString(colorAt(report, i)));
        ++i;
    }
    // 0.5, 0.2, 0.30000000000000004 and alpha 0.5: 127.5 and 76.50000000000001 round up.
    EXPECT_EQ(json["colors"]["textPrimaryShadowColor"]["hex"], "#80334D80");
    EXPECT_EQ(json["isValid"], true);
    EXPECT_EQ(json["isBackgroundLight"], false);
    EXPECT_EQ(json["isTextPrimaryLight"], true);
    EXPECT_EQ(json["isTextSecondaryLight"], false);
    EXPECT_EQ(json["hasBorderMargin"], false);
    EXPECT_EQ(json["borderMarginPercentage"], 0.0);
    const auto& contrast = json["contrastWithBackground"];
    // The nine colours less the background, which has no contrast with itself to report.
    ASSERT_EQ(contrast.size(), 8u);
    EXPECT_FALSE(contrast.contains("backgroundColor"));
    // JSON contrasts come from the unrounded colours, so exact equality holds here; the text
    // report measures the rounded hex values instead.
    EXPECT_EQ(contrast["textSecondaryColor"].get<double>(),
              report.colors.textSecondaryColor.GetContrastWithColor(report.colors.backgroundColor));
}

TEST(ReportTest, FailureIsFileAndErrorOnly) {
    ImageReport report;
    report.file = "bad \"file\".jpg";
    report.status = ReportStatus::cannotReadFile;
    report.error = "truncated JPEG data";
    // The whole text is compared, so no size, colour or status may slip in. Quotes are escaped in
    // JSON but stay bare in the terminal text.
    EXPECT_EQ(reportToJsonText(report, 0, -1),
              R"({"file":"bad \"file\".jpg","error":"truncated JPEG data"})");
    EXPECT_EQ(reportToText(report, 0), "bad \"file\".jpg: error: truncated JPEG data\n");
}

TEST(ReportTest, TextListsEveryColourWithHexAndContrast) {
    ImageReport report = sampleReport();
    report.colors.backgroundColor = TRColor::kWhite;
    report.colors.textPrimaryColor = TRColor::kBlack;
    const std::string text = reportToText(report, 0);
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // check.
    EXPECT_EQ(text.rfind("art/cover.png: 640 x 480 pixels\n", 0), 0u) << text;
    for (size_t i = 0; i < kAnalyzedImageColorFields.size(); ++i) {
        const std::string name(kAnalyzedImageColorFields[i].name);
        EXPECT_NE(text.find(name + " "), std::string::npos) << name;
        EXPECT_NE(text.find(hexString(colorAt(report, i))), std::string::npos);
    }
    // White against black is 20.9999997 with single-precision constants.
    EXPECT_NE(text.find("#000000    21.00:1"), std::string::npos) << text;
    // The flags are printed as stored, not worked out from the colours: the background is white
    // here, yet isBackgroundLight was left false and the line says dark.
    EXPECT_NE(text.find("valid: yes; background dark, primary text light, secondary text dark"),
              std::string::npos)
        << text;
}

} // namespace
} // namespace zvui

namespace zvui {
namespace {

TEST(ReportTest, FileNamesThatAreNotUTF8StillGiveValidJson) {
    ImageReport report;
    // In UTF-8 a lone E9 byte is an unfinished sequence. It must come out as U+FFFD, the bytes EF
    // BF BD, because JSON text has to be valid UTF-8 for the parse below to succeed.
    report.file = "caf\xE9.png";
    report.status = ReportStatus::cannotReadFile;
    report.error = "No such file or directory";
    const std::string text = reportToJsonText(report, 0, -1);
    EXPECT_EQ(text, "{\"file\":\"caf\xEF\xBF\xBD.png\",\"error\":\"No such file or directory\"}");
    EXPECT_TRUE(nlohmann::json::parse(text).is_object());
}

TEST(ReportTest, ControlCharactersAreEscapedForTheTerminal) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Newline, tab and carriage return take their short forms; the other control bytes, DEL among
    // them, become \x and two hex digits, so the bell, byte 7, is \x07. Bytes from 0x80 up pass
    // through.
    const Case cases[] = {
        {"art/cover.png", "art/cover.png"},
        {"two\nlines.png", "two\\nlines.png"},
        {"\x1b[31mred.png", "\\x1b[31mred.png"},
        {"tab\there\r", "tab\\there\\r"},
        {"bell\a del\x7f", "bell\\x07 del\\x7f"},
        {"caf\xc3\xa9.png", "caf\xc3\xa9.png"}, // UTF-8 stays as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeControlCharacters(c.text), c.escaped) << c.text;
    ImageReport report;
    report.file = "a\nb.png";
    report.status = ReportStatus::cannotReadFile;
    report.error = "not an image";
    // The text report applies the escaping to the file name itself, so a newline in a name cannot
    // split the heading line.
    EXPECT_EQ(reportToText(report, 0).rfind("a\\nb.png", 0), 0u) << reportToText(report, 0);
}

TEST(ReportTest, AccessibilityLevelsAreTheWCAGThresholds) {
    struct Case {
        double contrast;
        const char* level;
    };
    // Each threshold belongs to the higher level, and the contrast is not rounded first: 6.999999
    // stays AA although it would print as 7.00.
    const Case cases[] = {{21.0, "AAA"},      {7.0, "AAA"},      {6.999999, "AA"}, {4.5, "AA"},
                          {4.49, "AA large"}, {3.0, "AA large"}, {2.9999, "fail"}, {1.0, "fail"}};
    for (const Case& c : cases)
        EXPECT_STREQ(accessibilityLevel(c.contrast), c.level) << c.contrast;
    ImageReport report = sampleReport();
    const auto json = nlohmann::ordered_json::parse(reportToJsonText(report, 0, -1));
    // Only the four text colours get a level; the background and the four shadows are left out,
    // which is why the loop skips them.
    ASSERT_EQ(json["accessibilityLevels"].size(), 4u);
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        if (!isTextColor(field.color)) continue;
        EXPECT_EQ(json["accessibilityLevels"][std::string(field.name)],
                  accessibilityLevel(contrastWithBackground(report, field.color)));
    }
}

TEST(ReportTest, CSSRulesHoldTheColoursUnderAnEscapedClass) {
    struct Case {
        const char* file;
        const char* selector;
    };
    // In the newline case the space after \a ends the hex escape. Without it the following b,
    // itself a hex digit, would be read as part of the code, giving AB. A trailing slash is
    // dropped before the last path component is taken.
    const Case cases[] = {
        {"art/cover.png", ".zv-cover\\.png"},
        {"My Album (1).jpg", ".zv-My\\ Album\\ \\(1\\)\\.jpg"},
        {"caf\xc3\xa9.webp", ".zv-caf\xc3\xa9\\.webp"},
        {"a\nb.png", ".zv-a\\a b\\.png"},
        {"dir/", ".zv-dir"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(".").append(escapeCSSIdentifier(cssClassNames({c.file}).at(0))),
                  c.selector)
            << c.file;
    // A CSS identifier cannot begin with a digit, so 1 is written as its code, hex 31, again with
    // a space to keep the a out of the number.
    EXPECT_EQ(escapeCSSIdentifier("1a"), "\\31 a");

    const ImageReport report = sampleReport();
    // The class name is passed unescaped; reportToCSS escapes it for the selector.
    const std::string css = reportToCSS(report, "zv-cover.png", 0);
    const std::string start = std::string(".zv-cover\\.png {\n  --zv-background: ")
                                  .append(hexString(report.colors.backgroundColor))
                                  .append(";\n");
    EXPECT_EQ(css.rfind(start, 0), 0u) << css;
    for (const char* property :
         {"--zv-text-primary: ", "--zv-text-secondary: ", "--zv-text-primary-alternate: ",
          "--zv-text-secondary-alternate: ", "--zv-text-primary-shadow: ",
          "--zv-text-secondary-shadow: ", "--zv-text-primary-alternate-shadow: ",
          "--zv-text-secondary-alternate-shadow: "})
        EXPECT_NE(css.find(property), std::string::npos) << property;
    EXPECT_EQ(css.substr(css.size() - 2), "}\n");

    ImageReport failed;
    failed.file = "x*/y.png";
    failed.status = ReportStatus::unknownFormat;
    failed.error = "not an image */";
    EXPECT_EQ(reportToCSS(failed, "zv-y.png", 0), "/* x* /y.png: not an image * / */\n");
}

TEST(ReportTest, CSSClassNamesAreTheShortestPathSuffixesThatDifferWithinOneOutput) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> names;
    };
    // Each name grows by whole path components only until it differs from the others, so in the
    // third case b/cover.jpg stops at two while x/a and y/a need three. A path with nothing left
    // to add keeps its short name, and equal paths share one.
    const Case cases[] = {
        {{"art/cover.png", "art/back.png"}, {"zv-cover.png", "zv-back.png"}},
        {{"a/cover.jpg", "b/cover.jpg"}, {"zv-a/cover.jpg", "zv-b/cover.jpg"}},
        {{"x/a/cover.jpg", "y/a/cover.jpg", "b/cover.jpg", "storm.jpg"},
         {"zv-x/a/cover.jpg", "zv-y/a/cover.jpg", "zv-b/cover.jpg", "zv-storm.jpg"}},
        {{"cover.jpg", "a/cover.jpg"}, {"zv-cover.jpg", "zv-a/cover.jpg"}},
        {{"/cover.jpg", "cover.jpg"}, {"zv-/cover.jpg", "zv-cover.jpg"}},
        {{"a/dir/", "b/dir"}, {"zv-a/dir", "zv-b/dir"}},
        {{"same.png", "other.png", "same.png"}, {"zv-same.png", "zv-other.png", "zv-same.png"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cssClassNames(c.files), c.names) << c.files.size();
    EXPECT_EQ(escapeCSSIdentifier("zv-a/cover.jpg"), "zv-a\\/cover\\.jpg");
}

TEST(ReportTest, CSSWithAMinimumContrastAddsTheAccessibleColours) {
    ImageReport report = sampleReport();
    report.colors.backgroundColor = TRColor(0.6, 0.6, 0.6, 1);
    const std::string css = reportToCSS(report, "zv-cover.png", 4.5);
    std::string accessible;
    // The order of the pairs is the order of the properties in the output. The first entry names
    // std::pair and so fixes the element type for the plain braces after it.
    for (const auto& [property, color] :
         {std::pair{"--zv-accessible-text-primary: ", &AnalyzedImageColors::textPrimaryColor},
          {"--zv-accessible-text-secondary: ", &AnalyzedImageColors::textSecondaryColor},
          {"--zv-accessible-text-primary-alternate: ",
           &AnalyzedImageColors::textPrimaryAlternateColor},
          {"--zv-accessible-text-secondary-alternate: ",
           &AnalyzedImageColors::textSecondaryAlternateColor}})
        accessible += std::string("  ") + property +
                      hexString(accessibleTextColor(report.colors.*color,
                                                    report.colors.backgroundColor, 4.5)) +
                      ";\n";
    const std::string plain = reportToCSS(report, "zv-cover.png", 0);
    // The accessible properties belong inside the same rule, so the closing brace and newline, two
    // characters, are cut off and put back after them. With a minimum of 0 none are added.
    EXPECT_EQ(css, plain.substr(0, plain.size() - 2) + accessible + "}\n");
}

TEST(ReportTest, TextPrintsEveryContrastOfTheHexValuesItShows) {
    ImageReport report = sampleReport();
    // 0.1 is byte 25.5, 0.6 byte 153: their own contrast is 6.14, that of #1A1A1A on #999999
    // 6.11.
    report.colors.backgroundColor = TRColor(0.6, 0.6, 0.6, 1);
    report.colors.textPrimaryColor = TRColor(0.1, 0.1, 0.1, 1);
    const std::string text = reportToText(report, 4.5);
    EXPECT_NE(
        text.find("  textPrimaryColor                   #1A1A1A    6.11:1                     "
                  "AA\n"),
        std::string::npos)
        << text;
    // 6.11 already meets the minimum of 4.5, so the accessible colour is the colour itself and is
    // marked as unchanged.
    EXPECT_NE(text.find("    textPrimaryColor                 #1A1A1A    6.11:1 (unchanged)\n"),
              std::string::npos)
        << text;
}

// `text` without its ANSI colour sequences, as the terminal shows it.
std::string visible(const std::string& text) {
    // Skips from each escape byte to the m that ends its colour sequence; the loop's own increment
    // then steps past the m.
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b')
            i = text.find('m', i);
        else
            shown += text[i];
    }
    return shown;
}

TEST(ReportTest, TextWrapsTheDominantColoursToTheWidth) {
    ImageReport report = sampleReport();
    for (int i = 0; i < 50; ++i)
        report.dominantColors.push_back({TRColor(i / 50.0, 0.5, 0.25, 1), 50.0 - i});
    std::string entries;
    // The expected entries as one unwrapped string: a space, the hex value, the share and, except
    // after the last, a comma. Joining the wrapped lines again must give exactly this.
    const std::vector<double> shares = dominantShares(report);
    for (size_t i = 0; i < shares.size(); ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, " %s %.1f%%%s",
                      hexString(report.dominantColors[i].color).c_str(), shares[i] * 100,
                      i + 1 < shares.size() ? "," : "");
        entries += entry;
    }
    // Ten columns are fewer than one entry needs, so there each line overruns with a single
    // colour.
    for (const size_t width : {80u, 40u, 10u}) {
        for (const bool swatches : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (swatches ? " with swatches" : ""));
            const std::string text = reportToText(report, 0, swatches, width);
            const size_t start = text.find("  dominant colours:");
            ASSERT_NE(start, std::string::npos);
            const std::string block = visible(text.substr(start, text.find("  valid:") - start));
            std::string joined;
            size_t lines = 0;
            for (size_t at = 0; at < block.size(); ++lines) {
                const size_t end = block.find('\n', at);
                const std::string line = block.substr(at, end - at);
                // One colour at the least on each line, more only within the width.
                if (std::count(line.begin(), line.end(), '%') > 1) {
                    // Each colour has one percent sign, so only lines holding several colours are
                    // bound by the width.
                    EXPECT_LE(line.size(), width) << line;
                }
                EXPECT_TRUE(lines == 0
                                ? line.starts_with("  dominant colours:")
                                : line.starts_with("    #") || line.starts_with("    \x20\x20 #"))
                    << line;
                // The heading is 19 characters long. Later lines are indented by four spaces, of
                // which three are dropped, as the fourth is the space that begins an entry.
                joined += lines == 0 ? line.substr(19) : line.substr(3);
                at = end + 1;
            }
            // A swatch shows as two coloured spaces and one plain one, so three characters are
            // erased before each # to leave the single space of a plain entry.
            std::string unswatched = joined;
            if (swatches)
                for (size_t at; (at = unswatched.find("   #")) != std::string::npos;)
                    unswatched.erase(at, 3);
            EXPECT_EQ(unswatched, entries);
            // An entry takes at least 14 characters, so at most two fit into 40 columns and the 50
            // colours need 25 lines or more.
            EXPECT_GT(lines, width == 80 ? 5u : 20u);
            // Each swatch has two escape bytes, one to set the colour and one to reset it: 2 * 59
            // = 118 for the nine fields and the 50 dominant colours.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\x1b'), swatches ? 2 * (9 + 50) : 0);
        }
    }
}

TEST(ReportTest, TextSwatchesAreTwentyFourBitColoursAndFollowTheEnvironment) {
    ImageReport report = sampleReport();
    // The swatch must clamp and round like the hex value beside it: 0.5 is 127.5 and becomes 128,
    // or 80 in hex, and -0.2 becomes 0.
    report.colors.backgroundColor = TRColor(1.0, 0.5, -0.2, 1.0);
    const std::string plain = reportToText(report, 0);
    const std::string coloured = reportToText(report, 0, true);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    EXPECT_NE(coloured.find("\x1b[48;2;255;128;0m  \x1b[0m #FF8000"), std::string::npos)
        << coloured;
    size_t swatches = 0;
    for (size_t at = coloured.find("\x1b[48;2;"); at != std::string::npos;
         at = coloured.find("\x1b[48;2;", at + 1))
        ++swatches;
    // One swatch per field, as this report has no dominant colours.
    EXPECT_EQ(swatches, kAnalyzedImageColorFields.size());

    struct Case {
        ColorMode mode;
        bool terminal;
        const char* noColor;
        const char* term;
        bool swatches;
    };
    // The modes always and never override everything else. Automatic needs a terminal, no
    // non-empty NO_COLOR and a TERM other than dumb; an unset TERM does not prevent swatches.
    const Case cases[] = {
        {ColorMode::automatic, true, nullptr, "xterm-256color", true},
        {ColorMode::automatic, false, nullptr, "xterm-256color", false},
        {ColorMode::automatic, true, "1", "xterm", false},
        {ColorMode::automatic, true, "", "xterm", true}, // an empty NO_COLOR counts as unset
        {ColorMode::automatic, true, nullptr, "dumb", false},
        {ColorMode::automatic, true, nullptr, nullptr, true},
        {ColorMode::always, false, "1", "dumb", true},
        {ColorMode::never, true, nullptr, "xterm", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wantsSwatches(c.mode, c.terminal, c.noColor, c.term), c.swatches)
            << static_cast<int>(c.mode) << c.terminal << (c.noColor ? c.noColor : "-")
            << (c.term ? c.term : "-");
}

} // namespace
} // namespace zvui
