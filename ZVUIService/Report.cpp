/*
 * Turns one ImageReport into JSON, a CSS rule or a block of text, and maps its status to and from
 * the decoder's and to an error code. Each format tests ok() first and gives a failure as just its
 * file and reason. For a success they walk kAnalyzedImageColorFields, whose member pointers pick a
 * colour out of the record and whose names label it, so the formats keep the same colours in the
 * same order. A class name for reportToCSS can come from cssClassNames, which needs the whole list
 * of files at once to keep the names apart.
 */
#include <ZVUIService/Report.h>

#include <ZVUIService/AccessibleColors.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace zvui {
namespace {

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

// There is no default label, so a compiler that checks switches over enums can point out a new
// enumerator without a case. ok is not a refusal and falls through to the return at the end.
ReportStatus decodeFailure(ZVImageDecodeStatus status) {
    switch (status) {
    case ZVImageDecodeStatus::cannotReadFile:
        return ReportStatus::cannotReadFile;
    case ZVImageDecodeStatus::unknownFormat:
        return ReportStatus::unknownFormat;
    case ZVImageDecodeStatus::corrupt:
        return ReportStatus::corrupt;
    case ZVImageDecodeStatus::tooLarge:
        return ReportStatus::tooLarge;
    case ZVImageDecodeStatus::ok:
        break;
    }
    return ReportStatus::unexpectedError; // a refusal without a reason
}

// The inverse of decodeFailure for the four refusals. The result ok also covers failures such as
// outOfMemory, so it does not show that the analysis succeeded; ImageReport::ok() does.
ZVImageDecodeStatus decoderStatus(ReportStatus status) {
    switch (status) {
    case ReportStatus::cannotReadFile:
        return ZVImageDecodeStatus::cannotReadFile;
    case ReportStatus::unknownFormat:
        return ZVImageDecodeStatus::unknownFormat;
    case ReportStatus::corrupt:
        return ZVImageDecodeStatus::corrupt;
    case ReportStatus::tooLarge:
        return ZVImageDecodeStatus::tooLarge;
    case ReportStatus::analysed:
    case ReportStatus::failedAfterDecoding:
    case ReportStatus::outOfMemory:
    case ReportStatus::unexpectedError:
        break;
    }
    return ZVImageDecodeStatus::ok;
}

// A successful status reaches the last return as well, so callers must test for failure first.
const char* errorCode(ReportStatus status) {
    switch (status) {
    case ReportStatus::cannotReadFile:
        return "ERR_ZVUI_CANNOT_READ";
    case ReportStatus::unknownFormat:
        return "ERR_ZVUI_UNKNOWN_FORMAT";
    case ReportStatus::corrupt:
        return "ERR_ZVUI_CORRUPT";
    case ReportStatus::tooLarge:
        return "ERR_ZVUI_TOO_LARGE";
    case ReportStatus::outOfMemory:
        return "ERR_ZVUI_OUT_OF_MEMORY";
    case ReportStatus::analysed:
    case ReportStatus::failedAfterDecoding:
    case ReportStatus::unexpectedError:
        break;
    }
    return "ERR_ZVUI_ANALYSIS_FAILED";
}

std::string formatContrast(double ratio) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f:1", ratio);
    return buffer;
}

std::string hexString(const TRColor& color) {
    char buffer[16];
    // The test is on alpha itself, not on its byte: 0.999 rounds to 255 yet still gives eight
    // digits, ending in FF.
    if (color.alpha < 1) {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", hexByte(color.red),
                      hexByte(color.green), hexByte(color.blue), hexByte(color.alpha));
    } else {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", hexByte(color.red),
                      hexByte(color.green), hexByte(color.blue));
    }
    return buffer;
}

std::vector<double> dominantShares(const ImageReport& report) {
    double total = 0;
    for (const ZVDominantColor& dominant : report.dominantColors)
        total += dominant.weight;
    // Weights of 3 and 1 give shares of 0.75 and 0.25. With a total of 0 each share is 0, which
    // avoids dividing by zero.
    std::vector<double> shares;
    for (const ZVDominantColor& dominant : report.dominantColors)
        shares.push_back(total > 0 ? dominant.weight / total : 0.0);
    return shares;
}

// Compares the record's unrounded colours, while the text format uses pageContrast, so JSON and
// text can show slightly different ratios for one colour.
double contrastWithBackground(const ImageReport& report, TRColor AnalyzedImageColors::*color) {
    return (report.colors.*color).GetContrastWithColor(report.colors.backgroundColor);
}

bool isTextColor(TRColor AnalyzedImageColors::*color) {
    return std::find(kTextColors.begin(), kTextColors.end(), color) != kTextColors.end();
}

// The highest level is tested first, as the first match wins. The ratio is not rounded before the
// test, so 4.498 is "AA large" although formatContrast writes it as 4.50:1. NaN fails each
// comparison and gives "fail".
const char* accessibilityLevel(double contrast) {
    if (contrast >= 7.0) return "AAA";
    if (contrast >= 4.5) return "AA";
    if (contrast >= 3.0) return "AA large";
    return "fail";
}

namespace {

nlohmann::ordered_json reportToJson(const ImageReport& report, double minContrast) {
    nlohmann::ordered_json object;
    object["file"] = report.file;
    // Only a failure has the "error" key, so a reader can tell the two shapes of object apart by
    // it.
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
        if (field.color == &AnalyzedImageColors::backgroundColor) continue;
        const double ratio = contrastWithBackground(report, field.color);
        contrast[std::string(field.name)] = ratio;
        if (isTextColor(field.color)) levels[std::string(field.name)] = accessibilityLevel(ratio);
    }
    object["contrastWithBackground"] = std::move(contrast);
    object["accessibilityLevels"] = std::move(levels);
    // An explicit array, so that a report without dominant colours gives [] rather than null.
    nlohmann::ordered_json palette = nlohmann::ordered_json::array();
    const std::vector<double> shares = dominantShares(report);
    for (size_t i = 0; i < shares.size(); ++i) {
        nlohmann::ordered_json entry = colorToJson(report.dominantColors[i].color);
        entry["share"] = shares[i];
        palette.push_back(std::move(entry));
    }
    object["dominantColors"] = std::move(palette);
    if (minContrast > 0) {
        object["minContrast"] = minContrast;
        nlohmann::ordered_json accessible = nlohmann::ordered_json::object();
        for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
            if (!isTextColor(field.color)) continue;
            accessible[std::string(field.name)] = colorToJson(accessibleTextColor(
                report.colors.*field.color, report.colors.backgroundColor, minContrast));
        }
        object["accessibleColors"] = std::move(accessible);
    }
    return object;
}

} // namespace

// The false leaves characters beyond ASCII unescaped. The replace handler matters because dump
// throws on invalid UTF-8 by default, and a file name may hold some.
std::string reportToJsonText(const ImageReport& report, double minContrast, int indent) {
    return reportToJson(report, minContrast)
        .dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string escapeControlCharacters(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would be taken for a control
        // character; as unsigned it passes, so UTF-8 text stays whole.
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
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            escaped += hex;
        }
    }
    return escaped;
}

std::string fileName(const std::string& path) {
    std::string name = path;
    // Stops at one character, so "/" stays "/"; the test after the search keeps it too, as nothing
    // follows its slash.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < name.size()) name = name.substr(slash + 1);
    return name;
}

namespace {

// The last `components` components of a path (trailing slashes ignored), or all of it when it has
// no more: pathSuffix("a/b/c.png", 2) is "b/c.png".
std::string pathSuffix(std::string path, size_t components) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t start = path.size();
    for (size_t i = 0; i < components; ++i) {
        // Each search starts just left of the last slash found: for "a/b/c.png" and 2 components,
        // start goes 9, 3, 1 and the result begins at 2. A leading slash can bring start to 0,
        // where start - 1 would wrap round and search the whole path again.
        const size_t slash = start == 0 ? std::string::npos : path.rfind('/', start - 1);
        if (slash == std::string::npos) return path;
        start = slash;
    }
    return path.substr(start + 1);
}

} // namespace

std::vector<std::string> cssClassNames(const std::vector<std::string>& files) {
    // One more component at a time for the paths whose suffix is still shared: a suffix that is
    // unique among them is unique among all, as the others differ in fewer components already.
    std::map<std::string, std::string> names; // path -> name
    std::vector<std::string> pending(files.begin(), files.end());
    // Sorting lets unique drop repeated paths. A path left in twice would count as two uses of its
    // own suffix and be given a longer name than it needs.
    std::sort(pending.begin(), pending.end());
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    for (size_t components = 1; !pending.empty(); ++components) {
        std::map<std::string, size_t> uses;
        for (const std::string& path : pending)
            ++uses[pathSuffix(path, components)];
        std::vector<std::string> shared;
        for (const std::string& path : pending) {
            const std::string suffix = pathSuffix(path, components);
            // The second test settles a path that has no more components to add, without which the
            // loop might not end. Of "cover.jpg" and "a/cover.jpg", which share "cover.jpg" in the
            // first round, the former is used up and becomes "zv-cover.jpg", and the latter goes
            // on to "zv-a/cover.jpg".
            if (uses[suffix] == 1 || suffix == pathSuffix(path, components + 1))
                names[path] = "zv-" + suffix;
            else
                shared.push_back(path);
        }
        pending = std::move(shared);
    }
    std::vector<std::string> ordered;
    ordered.reserve(files.size());
    // Walks the caller's list, not the sorted map, to keep its order and to repeat the name of a
    // repeated file.
    for (const std::string& file : files)
        ordered.push_back(names[file]);
    return ordered;
}

std::string escapeCSSIdentifier(const std::string& identifier) {
    std::string escaped;
    for (size_t i = 0; i < identifier.size(); ++i) {
        const auto c = static_cast<unsigned char>(identifier[i]);
        const bool digit = c >= '0' && c <= '9';
        // A digit needs escaping at the start or straight after a leading hyphen, where CSS would
        // not read an identifier: "1a" becomes "\31 a", while the 1 in "a1" stays.
        const bool plain = std::isalpha(c) || c == '-' || c == '_' || c >= 0x80 ||
                           (digit && i > 0 && !(i == 1 && identifier[0] == '-'));
        if (plain) {
            escaped += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || digit) {
            char hex[8];
            // The space ends the escape; without it the a in "\31 a" would be read as one more hex
            // digit.
            std::snprintf(hex, sizeof hex, "\\%x ", c);
            escaped += hex;
        } else {
            escaped += '\\';
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

std::string reportToCSS(const ImageReport& report, const std::string& className,
                        double minContrast) {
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
    // Expects the class name unescaped: "zv-a/cover.jpg" is written "zv-a\/cover\.jpg", which
    // matches a class attribute holding the plain name.
    css += escapeCSSIdentifier(className);
    css += " {\n";
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields)
        css += "  --zv-" + std::string(field.cssName) + ": " +
               hexString(report.colors.*field.color) + ";\n";
    if (minContrast > 0) {
        for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
            if (!isTextColor(field.color)) continue;
            const TRColor accessible = accessibleTextColor(
                report.colors.*field.color, report.colors.backgroundColor, minContrast);
            css += "  --zv-accessible-" + std::string(field.cssName) + ": " +
                   hexString(accessible) + ";\n";
        }
    }
    return css + "}\n";
}

bool wantsSwatches(ColorMode mode, bool terminal, const char* noColor, const char* term) {
    if (mode != ColorMode::automatic) return mode == ColorMode::always;
    // Each variable is tested for null before it is read. The forced modes have returned by now,
    // so neither the terminal nor the variables affect them.
    return terminal && !(noColor && *noColor) && !(term && std::strcmp(term, "dumb") == 0);
}

namespace {

// Two spaces on the colour's background (its hex value's bytes), the attributes reset, and a
// space: three columns on the terminal.
std::string swatch(const TRColor& color) {
    // The longest result is 26 characters, with three bytes' worth of 255, of which only three
    // columns show.
    char text[40];
    std::snprintf(text, sizeof text, "\x1b[48;2;%d;%d;%dm  \x1b[0m ", hexByte(color.red),
                  hexByte(color.green), hexByte(color.blue));
    return text;
}
// Must match the visible width of swatch and the three spaces that reportToText puts in its
// heading row.
constexpr size_t kSwatchColumns = 3;

// "  dominant colours: #000000 34.1%, ..." broken after a comma into lines of at most `width`
// columns (one colour a line at the least), the lines after the first indented.
std::string dominantColoursText(const ImageReport& report, bool swatches, size_t width) {
    std::string text = "  dominant colours:";
    // Counts visible columns, not bytes, as a swatch has more bytes than columns. At a width of 80
    // without swatches, the heading takes 19 and an entry like "#000000 34.1%" takes 15 with its
    // space and comma, so four entries reach 79 and a fifth, which would reach 94, starts a new
    // line.
    size_t column = text.size();
    const std::vector<double> shares = dominantShares(report);
    for (size_t i = 0; i < shares.size(); ++i) {
        const TRColor& color = report.dominantColors[i].color;
        char entry[32];
        std::snprintf(entry, sizeof entry, "%s %.1f%%", hexString(color).c_str(), shares[i] * 100);
        const size_t columns = std::strlen(entry) + (swatches ? kSwatchColumns : 0);
        const bool last = i + 1 == shares.size();
        // The entry, a space before it and its comma after it.
        if (i > 0 && column + 1 + columns + (last ? 0 : 1) > width) {
            // With the space added before each entry, later lines are indented by four.
            text += "\n   ";
            column = 3;
        }
        text += ' ';
        if (swatches) text += swatch(color);
        text += entry;
        if (!last) text += ',';
        column += 1 + columns + (last ? 0 : 1);
    }
    return text + "\n";
}

} // namespace

std::string reportToText(const ImageReport& report, double minContrast, bool swatches,
                         size_t width) {
    std::string text = escapeControlCharacters(report.file);
    if (!report.ok()) return text + ": error: " + report.error + "\n";
    text +=
        ": " + std::to_string(report.width) + " x " + std::to_string(report.height) + " pixels\n";
    char line[200];
    std::snprintf(line, sizeof line, "  %-34s %s%-10s %-26s %s\n", "colour", swatches ? "   " : "",
                  "hex", "contrast with background", "level");
    text += line;
    const TRColor& backgroundColor = report.colors.backgroundColor;
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        const TRColor& color = report.colors.*field.color;
        const bool background = field.color == &AnalyzedImageColors::backgroundColor;
        // The 0.0 is never printed: the background's row has a dash for both its ratio and its
        // level.
        const double contrast = background ? 0.0 : pageContrast(color, backgroundColor);
        // The swatch has a plain %s because its escape bytes would count towards the padding of a
        // column with a set width. The temporary strings behind c_str() last until the call ends,
        // so they must be made inside it.
        std::snprintf(line, sizeof line, "  %-34s %s%-10s %-26s %s\n",
                      std::string(field.name).c_str(), swatches ? swatch(color).c_str() : "",
                      hexString(color).c_str(), background ? "-" : formatContrast(contrast).c_str(),
                      isTextColor(field.color) ? accessibilityLevel(contrast) : "-");
        text += line;
    }
    if (minContrast > 0) {
        // %g drops trailing zeros, so 4.5 gives "4.5:1" and 7 gives "7:1".
        std::snprintf(line, sizeof line, "  accessible at %g:1:\n", minContrast);
        text += line;
        for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
            if (!isTextColor(field.color)) continue;
            const TRColor& color = report.colors.*field.color;
            const TRColor accessible = accessibleTextColor(color, backgroundColor, minContrast);
            const std::string ratio = formatContrast(pageContrast(accessible, backgroundColor));
            // "(unchanged)" goes by the hex values, so an adjustment too small to alter a printed
            // byte counts as none.
            std::snprintf(line, sizeof line, "    %-32s %-10s %s%s\n",
                          std::string(field.name).c_str(), hexString(accessible).c_str(),
                          ratio.c_str(),
                          hexString(accessible) == hexString(color) ? " (unchanged)" : "");
            text += line;
        }
    }
    if (!report.dominantColors.empty()) text += dominantColoursText(report, swatches, width);
    auto lightness = [](bool light) { return light ? "light" : "dark"; };
    text += std::string("  valid: ") + (report.colors.isValid ? "yes" : "no") + "; background " +
            lightness(report.colors.isBackgroundLight) + ", primary text " +
            lightness(report.colors.isTextPrimaryLight) + ", secondary text " +
            lightness(report.colors.isTextSecondaryLight) + "\n";
    return text;
}

} // namespace zvui
