#pragma once

#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/Utility/AnalyzedImageColors.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>
#include <ZVUIUtil/Utility/TRColor.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zvui {

// How the analysis of one image ended.
enum class ReportStatus {
    analysed,
    // The decoder's refusals (ZVImageDecodeStatus), and the front ends' of a source they cannot
    // read or that is too large; tooLarge also for a square version over the pixel limit.
    cannotReadFile,
    unknownFormat,
    corrupt,
    tooLarge,
    // Decoded (or given as pixels), but the image, its square version, the analysis bitmap or the
    // engine failed.
    failedAfterDecoding,
    outOfMemory,     // memory ran out (the error kOutOfMemoryReason)
    unexpectedError, // any other exception, its message the error
};

// The status of a report whose decoder refused the image with `status` (not ok).
ReportStatus decodeFailure(ZVImageDecodeStatus status);

// The decoder's refusal a status stands for; ok for every other status.
ZVImageDecodeStatus decoderStatus(ReportStatus status);

// The JavaScript packages' stable code of a failed status (Node.js and the browser):
// ERR_ZVUI_CANNOT_READ, ERR_ZVUI_UNKNOWN_FORMAT, ERR_ZVUI_CORRUPT or ERR_ZVUI_TOO_LARGE for the
// decoder's refusals, ERR_ZVUI_OUT_OF_MEMORY for memory running out, ERR_ZVUI_ANALYSIS_FAILED for
// another failure.
const char* errorCode(ReportStatus status);

// What the tool says about one image: the engine's full record and the image's size, or an error.
struct ImageReport {
    std::string file;  // the path as given or found
    std::string error; // empty exactly when the image was analysed
    ReportStatus status = ReportStatus::analysed;
    uint64_t width = 0; // pixels, as displayed (orientation applied)
    uint64_t height = 0;
    AnalyzedImageColors colors;                  // the engine's record
    std::vector<ZVDominantColor> dominantColors; // as the engine ranked them, heaviest first

    bool ok() const { return status == ReportStatus::analysed; }
};

// "#RRGGBB", or "#RRGGBBAA" when alpha is below 1; each component clamped to 0..1, then scaled
// to 0..255 and rounded to nearest, halves away from zero. NaN counts as 0.
std::string hexString(const TRColor& color);

// Each dominant colour's share of the weight of them all, in their order (summing to 1 up to
// rounding).
std::vector<double> dominantShares(const ImageReport& report);

// A contrast ratio as "4.50:1".
std::string formatContrast(double ratio);

// The contrast ratio of one of the record's colours against its background.
double contrastWithBackground(const ImageReport& report, TRColor AnalyzedImageColors::*color);

// The four colours of the record that text is set in (the shadows and the background are not).
inline constexpr std::array<TRColor AnalyzedImageColors::*, 4> kTextColors = {
    &AnalyzedImageColors::textPrimaryColor, &AnalyzedImageColors::textSecondaryColor,
    &AnalyzedImageColors::textPrimaryAlternateColor,
    &AnalyzedImageColors::textSecondaryAlternateColor};
bool isTextColor(TRColor AnalyzedImageColors::*color);

// The WCAG 2 level a text colour reaches at a contrast ratio against its background: "AAA" from
// 7:1, "AA" from 4.5:1, "AA large" (large text only) from 3:1, else "fail".
const char* accessibilityLevel(double contrast);

// The formats below take `minContrast`, the contrast the accessible colours reach
// (accessibleTextColor); 0 gives none.

// The JSON text of one report, indented by `indent` spaces (-1 gives one line): {"file", "error"}
// for a failure, else file, width, height, colors, the flags, borderMarginPercentage,
// contrastWithBackground and accessibilityLevels (the level of each text colour's contrast),
// dominantColors (each colour with its share); with a minContrast, that and accessibleColors,
// each text colour made to reach it. Doubles round-trip; invalid UTF-8 (in file names) becomes
// U+FFFD.
std::string reportToJsonText(const ImageReport& report, double minContrast, int indent);

// The last component of a path, trailing slashes ignored ("art/cover.png" gives "cover.png").
std::string fileName(const std::string& path);

// The CSS classes of the images' rules in one css output, one a file in their order: "zv-" and
// the shortest suffix of whole path components (trailing slashes ignored) that no other file of
// the list ends in, as an HTML class attribute gives it. A name that is unique stays the file's
// name, extension included ("art/cover.png" gives "zv-cover.png"); "a/cover.jpg" beside
// "b/cover.jpg" gives "zv-a/cover.jpg". A file given twice gets one name.
std::vector<std::string> cssClassNames(const std::vector<std::string>& files);

// A CSS identifier written so that a selector matches it exactly: letters, digits, "-", "_" and
// characters beyond ASCII as they are, any other character escaped ("\." for ".", "\31 " for
// a leading digit, "\a " for a line feed).
std::string escapeCSSIdentifier(const std::string& identifier);

// One CSS rule for a report: under `className`, a custom property for each of the nine colours
// (--zv-background, --zv-text-primary, ..., --zv-text-secondary-alternate-shadow) holding its hex
// value; with a minContrast, then one for each accessible text colour (--zv-accessible-text-
// primary, ..., --zv-accessible-text-secondary-alternate). A failure gives a comment with the
// reason.
std::string reportToCSS(const ImageReport& report, const std::string& className,
                        double minContrast);

// `text` with its control characters (below 0x20, and 0x7F) written as escapes (\n, \r, \t,
// else \xHH), so that a file name can neither break a line nor drive the terminal.
std::string escapeControlCharacters(const std::string& text);

// A readable block of lines for one report, ending in a newline; the file name with its control
// characters escaped. Every contrast printed (and the level beside it) is that of the hex values
// printed, as a page shows them (pageContrast), the accessible colours' too. The dominant colours
// are wrapped to lines of at most `width` columns. With `swatches`, each hex value follows a
// swatch of its colour (two spaces on a 24-bit ANSI background, alpha not shown).
std::string reportToText(const ImageReport& report, double minContrast, bool swatches = false,
                         size_t width = 80);

enum class ColorMode { automatic, always, never };

// Whether the text format shows swatches: always, never, or (automatic) when standard output is
// a terminal, NO_COLOR is unset or empty, and TERM is not "dumb". The variables are passed as
// getenv gives them (null when unset).
bool wantsSwatches(ColorMode mode, bool terminal, const char* noColor, const char* term);

} // namespace zvui
