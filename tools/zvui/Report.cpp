/*
 * Renders one ImageReport as JSON, as a CSS rule or as text for a terminal. Each form checks ok()
 * first and for a failed image gives only the file and its error. Otherwise each walks
 * kAnalyzedImageColorFields, a table of names and member pointers, so the forms share its order
 * and a field added there reaches them all. Hex values, ratios, levels and shares come from the
 * same small functions, which keeps the forms in agreement. Nothing here writes to a stream; the
 * caller gets the result.
 */
#include "Report.h"

#include "AccessibleColors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zvui {
namespace {

// Maps a component from 0..1 to 0..255, clamping what lies outside. It rounds to the nearest byte:
// 0.5 gives 127.5 and so 128.
int toByte(double component) {
    if (!(component > 0)) return 0; // negative or NaN
    if (component >= 1) return 255;
    return static_cast<int>(std::lround(component * 255.0));
}

nlohmann::ordered_json colorToJson(const TRColor& color) {
    nlohmann::ordered_json object;
    object["red"] = color.red;
    object["green"] = color.green;
    object["blue"] = color.blue;
    object["alpha"] = color.alpha;
    object["hex"] = hexString(color);
    return object;
}

} // namespace

// The ratio is rounded for display only. 4.499 is shown as "4.50:1", yet accessibilityLevel, which
// gets the unrounded value, says "AA large".
std::string formatContrast(double ratio) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f:1", ratio);
    return buffer;
}

std::string hexString(const TRColor& color) {
    char buffer[16];
    // The test is on the component, not on its byte: alpha 0.999 still gives eight digits, the
    // last two FF.
    if (color.alpha < 1) {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", toByte(color.red),
                      toByte(color.green), toByte(color.blue), toByte(color.alpha));
    } else {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", toByte(color.red),
                      toByte(color.green), toByte(color.blue));
    }
    return buffer;
}

// Scales the weights to sum to 1: weights 3 and 1 give 0.75 and 0.25. There is one share for each
// dominant colour, in the same order, and callers index both lists together. A total of zero gives
// shares of 0 rather than a division by zero.
std::vector<double> dominantShares(const ImageReport& report) {
    double total = 0;
    for (const ZVDominantColor& dominant : report.dominantColors)
        total += dominant.weight;
    std::vector<double> shares;
    for (const ZVDominantColor& dominant : report.dominantColors)
        shares.push_back(total > 0 ? dominant.weight / total : 0.0);
    return shares;
}

// The colour is named by a pointer to member, so the caller can pass an entry of the field table
// directly.
double contrastWithBackground(const ImageReport& report, TRColor AnalyzedImageColors::*color) {
    return (report.colors.*color).GetContrastWithColor(report.colors.backgroundColor);
}

bool isTextColor(TRColor AnalyzedImageColors::*color) {
    return std::find(kTextColors.begin(), kTextColors.end(), color) != kTextColors.end();
}

// The WCAG contrast thresholds, each inclusive and tested from the highest down. 3.0 is enough for
// large text only, hence the separate level.
const char* accessibilityLevel(double contrast) {
    if (contrast >= 7.0) return "AAA";
    if (contrast >= 4.5) return "AA";
    if (contrast >= 3.0) return "AA large";
    return "fail";
}

// ordered_json keeps the keys in the order they are set here, so moving a statement changes the
// output. A failed image has only "file" and "error", and a reader must test for "error" before it
// uses the other keys.
nlohmann::ordered_json reportToJson(const ImageReport& report) {
    nlohmann::ordered_json object;
    object["file"] = report.file;
    if (!report.ok()) {
        object["error"] = report.error;
        return object;
    }
    object["width"] = report.width;
    object["height"] = report.height;
    nlohmann::ordered_json colors = nlohmann::ordered_json::object();
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        colors[std::string(field.name)] = colorToJson(report.colors.*field.color);
    }
    object["colors"] = std::move(colors);
    object["isValid"] = report.colors.isValid;
    object["isBackgroundLight"] = report.colors.isBackgroundLight;
    object["isTextPrimaryLight"] = report.colors.isTextPrimaryLight;
    object["isTextSecondaryLight"] = report.colors.isTextSecondaryLight;
    object["borderMarginPercentage"] = report.colors.borderMarginPercentage;
    object["hasBorderMargin"] = report.colors.hasBorderMargin;
    nlohmann::ordered_json contrast = nlohmann::ordered_json::object();
    nlohmann::ordered_json levels = nlohmann::ordered_json::object();
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        // The background against itself says nothing, so it has no entry in either object.
        if (field.color == &AnalyzedImageColors::backgroundColor) continue;
        const double ratio = contrastWithBackground(report, field.color);
        contrast[std::string(field.name)] = ratio;
        // Levels are rules for text, so the other colours get a ratio but no level.
        if (isTextColor(field.color)) levels[std::string(field.name)] = accessibilityLevel(ratio);
    }
    object["contrastWithBackground"] = std::move(contrast);
    object["accessibilityLevels"] = std::move(levels);
    nlohmann::ordered_json palette = nlohmann::ordered_json::array();
    const std::vector<double> shares = dominantShares(report);
    for (size_t i = 0; i < shares.size(); ++i) {
        nlohmann::ordered_json entry = colorToJson(report.dominantColors[i].color);
        entry["share"] = shares[i];
        palette.push_back(std::move(entry));
    }
    object["dominantColors"] = std::move(palette);
    // Without a positive minimum contrast both keys are absent, not null or empty.
    if (report.minContrast > 0) {
        object["minContrast"] = report.minContrast;
        nlohmann::ordered_json accessible = nlohmann::ordered_json::object();
        for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
            if (!isTextColor(field.color)) continue;
            // The adjusted colour is worked out here from the stored ones; report.colors stays as
            // analysed.
            accessible[std::string(field.name)] = colorToJson(accessibleTextColor(
                report.colors.*field.color, report.colors.backgroundColor, report.minContrast));
        }
        object["accessibleColors"] = std::move(accessible);
    }
    return object;
}

// File names may hold bytes that are not UTF-8, on which dump would throw by default; the replace
// handler writes U+FFFD instead. Valid non-ASCII text is kept unescaped. A negative indent gives a
// single line, as needed for one value a line.
std::string dumpJson(const nlohmann::ordered_json& json, int indent) {
    return json.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Keeps a file name with a newline or an escape sequence from breaking the line or driving the
// terminal. Bytes from 0x80 up pass through, so UTF-8 stays readable. A backslash is not escaped
// itself, so the result is for display and cannot be turned back without doubt.
std::string escapeControlCharacters(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else {
            // Backslash, x, two digits and the terminating null: ESC becomes \x1b.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            escaped += hex;
        }
    }
    return escaped;
}

// Gives the last component of a path, ignoring slashes at the end: "a/b/" gives "b". One character
// is always left of a non-empty path, so "/" stays "/".
std::string fileName(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < name.size()) name = name.substr(slash + 1);
    return name;
}

std::string cssClassName(const std::string& file) {
    return "zv-" + fileName(file);
}

// Escapes a name byte by byte for use as a CSS identifier: "zv-1.png" becomes "zv-1\.png". Bytes
// from 0x80 up need no escape, so UTF-8 sequences stay whole.
std::string escapeCSSIdentifier(const std::string& identifier) {
    std::string escaped;
    for (size_t i = 0; i < identifier.size(); ++i) {
        const auto c = static_cast<unsigned char>(identifier[i]);
        const bool digit = c >= '0' && c <= '9';
        // An identifier may not begin with a digit, nor with a hyphen and then a digit, so a digit
        // in those two places is escaped.
        const bool plain = std::isalpha(c) || c == '-' || c == '_' || c >= 0x80 ||
                           (digit && i > 0 && !(i == 1 && identifier[0] == '-'));
        if (plain) {
            escaped += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || digit) {
            char hex[8];
            // The space ends the hex escape. "1a" becomes "\31 a"; without the space the a would
            // be read as a further hex digit.
            std::snprintf(hex, sizeof hex, "\\%x ", c);
            escaped += hex;
        } else {
            escaped += '\\';
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

std::string reportToCSS(const ImageReport& report) {
    if (!report.ok()) {
        // The comment must not end early.
        std::string reason = escapeControlCharacters(report.file + ": " + report.error);
        for (size_t at = reason.find("*/"); at != std::string::npos; at = reason.find("*/", at))
            reason.replace(at, 2, "* /");
        std::string comment = "/* ";
        comment += reason;
        comment += " */\n";
        return comment;
    }
    std::string css = ".";
    css += escapeCSSIdentifier(cssClassName(report.file));
    css += " {\n";
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        // backgroundColor -> background, textPrimaryAlternateColor -> text-primary-alternate
        std::string_view name = field.name;
        // Cuts the five letters of "Color", so each name in the table must end in it.
        name.remove_suffix(5);
        std::string property = "  --zv-";
        for (const char c : name) {
            if (std::isupper(static_cast<unsigned char>(c))) {
                property += '-';
                property += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            } else {
                property += c;
            }
        }
        css += property + ": " + hexString(report.colors.*field.color) + ";\n";
    }
    return css + "}\n";
}

// An explicit mode wins over everything else. In automatic mode the output must be a terminal,
// noColor null or empty, and term anything but "dumb"; a null term does not prevent swatches.
bool wantsSwatches(ColorMode mode, bool terminal, const char* noColor, const char* term) {
    if (mode != ColorMode::automatic) return mode == ColorMode::always;
    return terminal && !(noColor && *noColor) && !(term && std::strcmp(term, "dumb") == 0);
}

std::string reportToText(const ImageReport& report, bool swatches) {
    std::string text = escapeControlCharacters(report.file);
    if (!report.ok()) return text + ": error: " + report.error + "\n";
    text +=
        ": " + std::to_string(report.width) + " x " + std::to_string(report.height) + " pixels\n";
    char line[200];
    // A swatch takes three columns, two coloured spaces and a plain one, so the heading gets three
    // spaces to match. The rows print the swatch with a plain %s, because a field width would
    // count its escape bytes too.
    std::snprintf(line, sizeof line, "  %-34s %s%-10s %-26s %s\n", "colour", swatches ? "   " : "",
                  "hex", "contrast with background", "level");
    text += line;
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        const TRColor& color = report.colors.*field.color;
        // Two spaces on the colour's background (its hex value's bytes), then the attributes
        // reset.
        char swatch[40] = "";
        if (swatches)
            std::snprintf(swatch, sizeof swatch, "\x1b[48;2;%d;%d;%dm  \x1b[0m ", toByte(color.red),
                          toByte(color.green), toByte(color.blue));
        // The background row shows "-" for its contrast, so the 0.0 below is only a filler.
        const bool background = field.color == &AnalyzedImageColors::backgroundColor;
        const double contrast = background ? 0.0 : contrastWithBackground(report, field.color);
        std::snprintf(line, sizeof line, "  %-34s %s%-10s %-26s %s\n",
                      std::string(field.name).c_str(), swatch, hexString(color).c_str(),
                      background ? "-" : formatContrast(contrast).c_str(),
                      isTextColor(field.color) ? accessibilityLevel(contrast) : "-");
        text += line;
    }
    if (report.minContrast > 0) {
        // %g drops needless zeros: 4.5 gives "4.5:1" and 7 gives "7:1".
        std::snprintf(line, sizeof line, "  accessible at %g:1:\n", report.minContrast);
        text += line;
        for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
            if (!isTextColor(field.color)) continue;
            const TRColor& color = report.colors.*field.color;
            const TRColor accessible =
                accessibleTextColor(color, report.colors.backgroundColor, report.minContrast);
            const std::string ratio =
                formatContrast(pageContrast(accessible, report.colors.backgroundColor));
            // "(unchanged)" compares hex values, not components, so a change too small to alter a
            // byte counts as none.
            std::snprintf(line, sizeof line, "    %-32s %-10s %s%s\n",
                          std::string(field.name).c_str(), hexString(accessible).c_str(),
                          ratio.c_str(),
                          hexString(accessible) == hexString(color) ? " (unchanged)" : "");
            text += line;
        }
    }
    if (!report.dominantColors.empty()) {
        text += "  dominant colours:";
        const std::vector<double> shares = dominantShares(report);
        for (size_t i = 0; i < shares.size(); ++i) {
            // The separator comes before each entry but the first: shares 0.75 and 0.25 print as "
            // #AABBCC 75.0%, #112233 25.0%" after the colon.
            std::snprintf(line, sizeof line, "%s %s %.1f%%", i > 0 ? "," : "",
                          hexString(report.dominantColors[i].color).c_str(), shares[i] * 100);
            text += line;
        }
        text += "\n";
    }
    auto lightness = [](bool light) { return light ? "light" : "dark"; };
    text += std::string("  valid: ") + (report.colors.isValid ? "yes" : "no") + "; background " +
            lightness(report.colors.isBackgroundLight) + ", primary text " +
            lightness(report.colors.isTextPrimaryLight) + ", secondary text " +
            lightness(report.colors.isTextSecondaryLight) + "\n";
    return text;
}

} // namespace zvui
