/*
 * Builds the gallery page by appending HTML fragments to one string, from the document head to the
 * closing tags. galleryHTML writes the stylesheet once, then sends each item to appendCard or
 * appendFailedCard depending on whether its report succeeded. An analysed card declares its
 * colours as CSS variables on its own element, and the shared stylesheet reads them, so the same
 * rules paint every such card differently. File names, error texts and the version pass through
 * escapeHTML on their way in, while numbers, hex values and the thumbnail URI are written
 * directly.
 */
#include <ZVUIService/Gallery.h>

#include <ZVUIService/AccessibleColors.h>

#include <cstdio>

namespace zvui {
namespace {

// The var() names in these rules have to match the shortName of each colour field, because
// appendCard declares the variables under those names. A failed card declares none, which is why
// the .failed rules give fixed colours for its hero, title, subtitle and kicker. In .palette, the
// zero flex-basis makes the widths follow flex-grow alone, and the minimum width keeps a tiny
// share visible.
constexpr std::string_view kStyle = R"CSS(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; background: #ebeae6; color: #1d1d1f;
  font-family: "Inter", "Helvetica Neue", "DejaVu Sans", "Liberation Sans", Arial, sans-serif;
  -webkit-font-smoothing: antialiased; }
header.page { padding: 28px 40px 8px; }
header.page h1 { margin: 0; font-size: 26px; font-weight: 700; letter-spacing: -0.01em; }
header.page p { margin: 6px 0 0; color: #5c5c60; font-size: 14px; }
main { display: grid; grid-template-columns: repeat(auto-fill, minmax(min(100%, 560px), 1fr));
  gap: 28px; padding: 20px 40px 48px; }
.card { display: flex; flex-direction: column; border-radius: 14px; overflow: hidden;
  background: #fff; box-shadow: 0 1px 2px rgba(0,0,0,.08), 0 8px 24px rgba(0,0,0,.10);
  content-visibility: auto; contain-intrinsic-size: auto 480px; }
.hero { display: flex; min-height: 280px; background: var(--bg); }
.art { flex: none; width: 280px; height: 280px; display: flex; align-items: center;
  justify-content: center; padding: 20px; }
.art img { display: block; max-width: 100%; max-height: 100%; border-radius: 6px;
  box-shadow: 0 0 0 1px rgba(0,0,0,.28), 0 0 0 2px rgba(255,255,255,.3), 0 6px 18px var(--ps); }
.panel { flex: 1; min-width: 0; padding: 30px 28px 24px 8px; display: flex;
  flex-direction: column; }
.kicker { margin: 0 0 8px; font-size: 12px; font-weight: 700; letter-spacing: .12em;
  text-transform: uppercase; color: var(--pa); text-shadow: 0 1px 2px var(--pas); }
.title { margin: 0; font-size: 30px; line-height: 1.1; font-weight: 700; color: var(--p);
  text-shadow: 0 1px 3px var(--ps); overflow-wrap: anywhere; }
.subtitle { margin: 8px 0 0; font-size: 15px; color: var(--s); text-shadow: 0 1px 2px var(--ss);
  overflow-wrap: anywhere; }
.subtitle.small { margin-top: 4px; font-size: 13px; }
.contrast { margin: 6px 0 0; font-size: 13px; color: var(--p); text-shadow: 0 1px 2px var(--ps); }
.contrast .pair { white-space: nowrap; }
.level { display: inline-block; margin-left: 4px; padding: 0 6px; border-radius: 4px;
  font-size: 11px; font-weight: 700; line-height: 17px; box-shadow: inset 0 0 0 1px currentColor; }
.level.fail { background: #b3261e; color: #fff; box-shadow: none; text-shadow: none; }
.lines { margin: auto 0 0; padding: 0; list-style: none; font-size: 13px; }
.lines li { display: flex; justify-content: space-between; gap: 12px; padding: 5px 0; }
.lines .a { color: var(--pa); text-shadow: 0 1px 2px var(--pas); }
.lines .c { color: var(--sa); text-shadow: 0 1px 2px var(--sas); }
.lines .b { color: var(--sa); text-shadow: 0 1px 2px var(--sas); white-space: nowrap; }
.actions { display: flex; gap: 10px; margin-top: 14px; }
.button { font-size: 13px; font-weight: 700; padding: 7px 16px; border-radius: 999px;
  background: var(--p); color: var(--bg); }
.button.secondary { background: transparent; color: var(--s);
  box-shadow: inset 0 0 0 1.5px var(--s); }
.palette { display: flex; height: 14px; border-top: 2px solid rgba(255,255,255,.55); }
.palette span { flex-basis: 0; min-width: 2px; }
.swatches { border-top: 1px solid rgba(0,0,0,.08); display: grid; grid-template-columns: repeat(3, 1fr); gap: 10px 14px;
  padding: 16px 20px 18px; }
.swatch { display: flex; align-items: center; gap: 10px; min-width: 0; }
.chip { flex: none; width: 34px; height: 34px; border-radius: 8px;
  box-shadow: inset 0 0 0 1px rgba(0,0,0,.2);
  background-image: linear-gradient(45deg, #ccc 25%, transparent 25%, transparent 75%, #ccc 75%),
    linear-gradient(45deg, #ccc 25%, transparent 25%, transparent 75%, #ccc 75%);
  background-size: 10px 10px; background-position: 0 0, 5px 5px; position: relative; }
.chip i { position: absolute; inset: 0; border-radius: 8px; box-shadow: inset 0 0 0 1px rgba(0,0,0,.2); }
.swatch .text { min-width: 0; }
.swatch .name, .swatch .value { display: block; }
.swatch .name { font-size: 11px; line-height: 1.3; color: #5c5c60; overflow-wrap: anywhere; }
.swatch .value { font: 600 12px/1.4 "DejaVu Sans Mono", "Liberation Mono", monospace; }
.swatch .ratio { font-weight: 400; color: #5c5c60; }
.accessible { flex: 1; border-top: 1px dashed rgba(0,0,0,.25); background: #f6f6f3; }
.accessible h3 { margin: 0; padding: 14px 20px 0; font-size: 12px; font-weight: 700;
  letter-spacing: .06em; text-transform: uppercase; color: #3c3c40; }
.accessible h3 span { font-weight: 400; letter-spacing: 0; text-transform: none; color: #5c5c60; }
.accessible .swatches { border-top: none; padding-top: 10px; }
.swatch .same { font-weight: 400; color: #5c5c60; }
.failed .hero { background: repeating-linear-gradient(135deg, #f3f1ee 0 14px, #ebe8e4 14px 28px); }
.failed .title { color: #1d1d1f; text-shadow: none; font-size: 22px; }
.failed .subtitle { color: #b3261e; text-shadow: none; }
.failed .kicker { color: #8a8a8e; text-shadow: none; }
.failed .art { color: #8a8a8e; font-size: 56px; }
@media (max-width: 640px) {
  header.page { padding: 20px 16px 4px; }
  main { padding: 12px 12px 32px; gap: 18px; }
  .hero { flex-direction: column; }
  .art { width: 100%; height: 240px; }
  .accessible h3 { padding: 12px 16px 0; }
  .panel { padding: 4px 20px 22px; }
  .title { font-size: 24px; }
  .swatches { grid-template-columns: repeat(2, 1fr); padding: 14px 16px 16px; }
}
)CSS";

// The file's name without its extension.
std::string baseName(const std::string& path) {
    std::string name = fileName(path);
    const size_t dot = name.find_last_of('.');
    // A dot in first place is kept, so that a name such as ".png" does not become empty. Only the
    // last extension goes: "cover.v2.png" gives "cover.v2".
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name;
}

// A contrast ratio with the WCAG level it reaches, a failing one marked.
std::string ratioWithLevel(double ratio) {
    // The level's own text picks the class, so the literal "fail" here has to stay the same as
    // what accessibilityLevel returns for a failing ratio.
    const std::string level = accessibilityLevel(ratio);
    return formatContrast(ratio) + " <span class=\"level" + (level == "fail" ? " fail" : "") +
           "\">" + level + "</span>";
}

// The text colours made to reach minContrast, as a second, marked row of
// swatches with the contrast and level each reaches as a page shows it.
void appendAccessibleColors(std::string& html, const ImageReport& report, double minContrast) {
    // The fixed text takes 58 characters and %g at most 13, so the heading fits with room to
    // spare; lengthening the wording means checking the size again. %g drops trailing zeros: 7.0
    // gives "7:1" and 4.5 gives "4.5:1".
    char heading[96];
    std::snprintf(heading, sizeof heading,
                  "<h3>Accessible colours <span>made to reach %g:1</span></h3>\n", minContrast);
    html += "<section class=\"accessible\">\n";
    html += heading;
    html += "<div class=\"swatches\">\n";
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        // Fields that isTextColor turns down, the background among them, get no swatch in this
        // row: the background is what the others are measured against and stays as it is.
        if (!isTextColor(field.color)) continue;
        const TRColor& color = report.colors.*field.color;
        const TRColor accessible =
            accessibleTextColor(color, report.colors.backgroundColor, minContrast);
        // The same string paints the chip and is printed as the value, so the two cannot differ.
        const std::string hex = hexString(accessible);
        html += "<div class=\"swatch\"><span class=\"chip\"><i style=\"background:" + hex +
                "\"></i></span><span class=\"text\"><span class=\"name\">" +
                std::string(field.label) + "</span><span class=\"value\">" + hex +
                " <span class=\"ratio\">" +
                ratioWithLevel(pageContrast(accessible, report.colors.backgroundColor)) + "</span>";
        // Compared as hex rather than by components, since the reader sees only the hex: a
        // difference too small to alter the string counts as unchanged.
        if (hex == hexString(color)) html += " <span class=\"same\">unchanged</span>";
        html += "</span></span></div>\n";
    }
    html += "</div>\n</section>\n";
}

// Reads only the file and the error from the report, so it works for a report whose size and
// colours were never filled in. The warning sign stands where the thumbnail would be and is hidden
// from screen readers, as the kicker already says the same in words.
void appendFailedCard(std::string& html, const ImageReport& report) {
    html += "<article class=\"card failed\">\n<div class=\"hero\">\n"
            "<div class=\"art\" aria-hidden=\"true\">&#x26A0;</div>\n<div class=\"panel\">\n"
            "<p class=\"kicker\">Could not be analysed</p>\n<h2 class=\"title\">";
    html += escapeHTML(baseName(report.file));
    html += "</h2>\n<p class=\"subtitle\">";
    html += escapeHTML(report.error);
    html += "</p>\n<ul class=\"lines\"><li><span class=\"a\">";
    html += escapeHTML(report.file);
    html += "</span></li></ul>\n</div>\n</div>\n</article>\n";
}

// Expects a report that succeeded, because the colours, size and dominant colours are used without
// a further check. The fragments open and close elements across several appends, so moving one
// means keeping the nesting of hero, panel, palette and swatches balanced.
void appendCard(std::string& html, const GalleryItem& item, double minContrast) {
    const ImageReport& report = item.report;
    html += "<article class=\"card\" style=\"";
    // Writes declarations such as "--bg:#aabbcc;" into the article's style attribute. Custom
    // properties are inherited, so everything inside this card sees them and the neighbouring
    // cards do not.
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        html += "--";
        html += field.shortName;
        html += ':';
        html += hexString(report.colors.*field.color);
        html += ';';
    }
    html += "\">\n<div class=\"hero\">\n<div class=\"art\">";
    // Without a thumbnail the art box stays in place, empty but at its fixed size, so the panel
    // keeps its position. The URI is written as given, unlike the alt text, so it must hold no
    // character that would end the quoted attribute.
    if (!item.thumbnailURI.empty()) {
        html += "<img alt=\"" + escapeHTML(baseName(report.file)) +
                "\" loading=\"lazy\" decoding=\"async\" src=\"" + item.thumbnailURI + "\">";
    }
    html += "</div>\n<div class=\"panel\">\n<p class=\"kicker\">";
    html += std::to_string(report.width) + " &#xD7; " + std::to_string(report.height);
    html +=
        report.colors.isBackgroundLight ? " &#xB7; light background" : " &#xB7; dark background";
    html += "</p>\n<h2 class=\"title\">";
    html += escapeHTML(baseName(report.file));
    html += "</h2>\n<p class=\"subtitle\">";
    html += escapeHTML(report.file);
    // Every ratio is that of the hex values the page shows, as in the text format; text colours'
    // ratios carry their level, the shadows' do not.
    const auto contrast = [&](TRColor AnalyzedImageColors::*color) {
        // The parameter is a pointer to the member, not a colour, because isTextColor decides by
        // which field it is; two fields can hold the same colour.
        const double ratio = pageContrast(report.colors.*color, report.colors.backgroundColor);
        return isTextColor(color) ? ratioWithLevel(ratio) : formatContrast(ratio);
    };
    html += "</p>\n<p class=\"contrast\">contrast: <span class=\"pair\">primary " +
            contrast(&AnalyzedImageColors::textPrimaryColor) +
            "</span> &#xB7; <span class=\"pair\">secondary " +
            contrast(&AnalyzedImageColors::textSecondaryColor) + "</span></p>\n";
    html += "<ul class=\"lines\">\n";
    // The label is itself the sample: class "a" paints it in the primary alternate colour and
    // class "c", below, in the secondary one. The ratios on the right share class "b", so both are
    // drawn in the secondary alternate colour whichever line they belong to.
    html += "<li><span class=\"a\">Alternate primary line</span><span class=\"b\">" +
            contrast(&AnalyzedImageColors::textPrimaryAlternateColor) + "</span></li>\n";
    html += "<li><span class=\"c\">Alternate secondary line</span><span class=\"b\">" +
            contrast(&AnalyzedImageColors::textSecondaryAlternateColor) + "</span></li>\n";
    // These are plain spans that do nothing when clicked. They show the colours in use as
    // controls: the first puts the background colour on a fill of the primary colour, the second
    // outlines itself in the secondary colour.
    html += "</ul>\n<div class=\"actions\"><span class=\"button\">Play</span>"
            "<span class=\"button secondary\">Details</span></div>\n</div>\n</div>\n";
    // The palette: the dominant colours side by side, each as wide as its share.
    html += "<div class=\"palette\" title=\"dominant colours\">";
    // The shares are matched to report.dominantColors by index, so dominantShares has to keep the
    // order of that list and return no more entries than it has.
    const std::vector<double> shares = dominantShares(report);
    for (size_t i = 0; i < shares.size(); ++i) {
        const std::string hex = hexString(report.dominantColors[i].color);
        char style[96];
        // A share of 0.25 becomes "flex-grow:0.250000" here and "25.0%" in the tooltip below.
        // snprintf cuts off at the buffer's size instead of writing past it.
        std::snprintf(style, sizeof style, "flex-grow:%.6f;background:%s", shares[i], hex.c_str());
        char share[16];
        std::snprintf(share, sizeof share, "%.1f%%", shares[i] * 100);
        html += "<span style=\"" + std::string(style) + "\" title=\"" + hex + " " + share +
                "\"></span>";
    }
    html += "</div>\n<div class=\"swatches\">\n";
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        const std::string hex = hexString(report.colors.*field.color);
        html += "<div class=\"swatch\"><span class=\"chip\"><i style=\"background:" + hex +
                "\"></i></span><span class=\"text\"><span class=\"name\">" +
                std::string(field.label) + "</span><span class=\"value\">" + hex;
        // The background gets no ratio, since measured against itself it would always be 1:1.
        if (field.color != &AnalyzedImageColors::backgroundColor) {
            html += " <span class=\"ratio\">" + contrast(field.color) + "</span>";
        }
        html += "</span></span></div>\n";
    }
    html += "</div>\n";
    // Zero or a negative minimum leaves the second row out.
    if (minContrast > 0) appendAccessibleColors(html, report, minContrast);
    html += "</article>\n";
}

} // namespace

// Works in a single pass over the input, so the ampersands it writes are not escaped again: "a<b &
// c" becomes "a&lt;b &amp;amp; c" only if the result is passed in a second time, so escape each
// text once. The bytes of multi-byte UTF-8 characters never equal the five ASCII characters
// handled here and are copied unchanged.
std::string escapeHTML(std::string_view text) {
    std::string out;
    // The input's length is a lower bound, as no character gets shorter; the string grows when
    // something is replaced.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string galleryHTML(const std::vector<GalleryItem>& items, double minContrast,
                        std::string_view version) {
    // Counted in a pass of its own because the header, which gives the number, comes before the
    // cards.
    size_t failed = 0;
    for (const GalleryItem& item : items)
        failed += item.report.ok() ? 0 : 1;
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>zvui gallery</title>\n<style>";
    html += kStyle;
    html += "</style>\n</head>\n<body>\n<header class=\"page\">\n<h1>Artwork colours</h1>\n<p>";
    // The total includes the failed items: three items with one failure read "3 images, 1 not
    // analysed". An empty list still makes a complete page, with "0 images" and no cards.
    html += std::to_string(items.size()) + (items.size() == 1 ? " image" : " images");
    if (failed > 0) html += ", " + std::to_string(failed) + " not analysed";
    html += " &#xB7; background, text, alternate and shadow colours with contrast against the "
            "background &#xB7; zvui ";
    html += escapeHTML(version);
    html += "</p>\n</header>\n<main>\n";
    for (const GalleryItem& item : items) {
        // The same ok() test as in the count above, so the number in the header agrees with the
        // failed cards shown.
        if (item.report.ok()) {
            appendCard(html, item, minContrast);
        } else {
            appendFailedCard(html, item.report);
        }
    }
    html += "</main>\n</body>\n</html>\n";
    return html;
}

} // namespace zvui
