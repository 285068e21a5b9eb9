#include <ZVUIService/Gallery.h>

#include <ZVUIService/AccessibleColors.h>
#include <ZVUIService/Thumbnail.h>

#include "support/Process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

namespace zvui {
namespace {

Thumbnail solidThumbnail(uint32_t width, uint32_t height, uint32_t rgb) {
    Thumbnail thumbnail{width, height, {}};
    for (uint32_t i = 0; i < width * height; ++i) {
        thumbnail.rgba.insert(thumbnail.rgba.end(),
                              {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                               static_cast<uint8_t>(rgb), 255});
    }
    return thumbnail;
}

TRColor fromRGB(uint32_t rgb, double alpha = 1) {
    return TRColor(((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0,
                   alpha);
}

struct CardColours {
    uint32_t background;
    uint32_t artwork;
    bool light;
};

// Distinct colours that appear nowhere else on the page.
const CardColours kCards[] = {
    {0x1E3A5F, 0xE07A5F, false},
    {0xF2E8CF, 0x386641, true},
    {0x6A1B4D, 0xF4D35E, false},
    {0x9AD1D4, 0x3D1308, true},
};

ImageReport cardReport(size_t i) {
    const CardColours& card = kCards[i];
    ImageReport report;
    report.file = "covers/art-" + std::to_string(i) + ".jpg";
    report.width = 200;
    report.height = 150;
    AnalyzedImageColors& colors = report.colors;
    colors.isValid = true;
    colors.isBackgroundLight = card.light;
    colors.backgroundColor = fromRGB(card.background);
    const TRColor text = card.light ? fromRGB(0x101010) : fromRGB(0xFAFAFA);
    const TRColor shadow = card.light ? TRColor(1, 1, 1, 0.4) : TRColor(0, 0, 0, 0.5);
    colors.textPrimaryColor = text;
    colors.textSecondaryColor = text.CreateBlendedColorWithFraction(0.3, colors.backgroundColor);
    colors.textPrimaryAlternateColor =
        text.CreateBlendedColorWithFraction(0.2, colors.backgroundColor);
    colors.textSecondaryAlternateColor =
        colors.textSecondaryColor.CreateBlendedColorWithFraction(0.2, colors.backgroundColor);
    for (TRColor* s :
         {&colors.textPrimaryShadowColor, &colors.textSecondaryShadowColor,
          &colors.textPrimaryAlternateShadowColor, &colors.textSecondaryAlternateShadowColor}) {
        *s = shadow;
    }
    return report;
}

// cardReport(i) with its artwork, 200 x 150 pixels, as the thumbnail.
GalleryItem cardItem(size_t i) {
    return {cardReport(i), thumbnailDataURI(solidThumbnail(200, 150, kCards[i].artwork))};
}

std::vector<GalleryItem> galleryItems() {
    std::vector<GalleryItem> items;
    for (size_t i = 0; i < std::size(kCards); ++i)
        items.push_back(cardItem(i));
    GalleryItem failed;
    failed.report.file = "<script>alert('x')</script> & \"friends\".png";
    failed.report.status = ReportStatus::unknownFormat;
    failed.report.error = "not a PNG, JPEG or WebP image <b>";
    items.push_back(failed);
    return items;
}

TEST(GalleryTest, EscapesEveryTextThatReachesTheMarkup) {
    EXPECT_EQ(escapeHTML("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;");
    const std::string html = galleryHTML(galleryItems(), 0, "1.0<x>");
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("1.0<x>"), std::string::npos);
    EXPECT_NE(
        html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;friends&quot;"),
        std::string::npos);
    EXPECT_NE(html.find("not a PNG, JPEG or WebP image &lt;b&gt;"), std::string::npos);
}

// The card's style sets one CSS variable a colour, in the record's order, and the swatches carry
// the colours' labels in that order.
TEST(GalleryTest, CardNamesTheNineColoursInTheRecordsOrder) {
    const GalleryItem item = cardItem(1);
    const ImageReport& report = item.report;
    const std::string html = galleryHTML({item}, 0, "1.0");
    const std::pair<const char*, const char*> expected[] = {
        {"bg", "background"},
        {"p", "primary"},
        {"s", "secondary"},
        {"pa", "primary alternate"},
        {"sa", "secondary alternate"},
        {"ps", "primary shadow"},
        {"ss", "secondary shadow"},
        {"pas", "primary alternate shadow"},
        {"sas", "secondary alternate shadow"},
    };
    ASSERT_EQ(std::size(expected), kAnalyzedImageColorFields.size());
    std::string style = "<article class=\"card\" style=\"";
    size_t at = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const std::string hex = hexString(report.colors.*kAnalyzedImageColorFields[i].color);
        style += std::string("--") + expected[i].first + ':' + hex + ';';
        at = html.find(std::string("<span class=\"name\">") + expected[i].second +
                           "</span><span class=\"value\">" + hex,
                       at);
        EXPECT_NE(at, std::string::npos) << expected[i].second;
    }
    EXPECT_NE(html.find(style + "\">"), std::string::npos) << style;
}

std::string ratioString(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f:1", ratio);
    return text;
}

TEST(GalleryTest, TextContrastsCarryTheirLevelAndFailuresAreMarked) {
    GalleryItem item = cardItem(1);
    ImageReport& report = item.report;
    // A primary text colour close to the background fails.
    report.colors.textPrimaryColor =
        report.colors.backgroundColor.CreateBlendedColorWithFraction(0.1, fromRGB(0x101010));
    const double primary =
        pageContrast(report.colors.textPrimaryColor, report.colors.backgroundColor);
    ASSERT_LT(primary, 3.0);
    const std::string html = galleryHTML({item}, 0, "1.0");
    EXPECT_NE(html.find("contrast: <span class=\"pair\">primary " + ratioString(primary) +
                        " <span class=\"level fail\">fail</span></span>"),
              std::string::npos);
    const double secondary =
        pageContrast(report.colors.textSecondaryColor, report.colors.backgroundColor);
    EXPECT_NE(html.find("secondary " + ratioString(secondary) + " <span class=\"level\">" +
                        accessibilityLevel(secondary) + "</span>"),
              std::string::npos);
    // The palette: a segment per dominant colour, as wide as its share.
    GalleryItem withPalette = cardItem(2);
    withPalette.report.dominantColors = {{fromRGB(0x6A1B4D), 3.0}, {fromRGB(0xF4D35E), 1.0}};
    const std::string page = galleryHTML({withPalette}, 0, "1.0");
    EXPECT_NE(page.find("<div class=\"palette\" title=\"dominant colours\">"
                        "<span style=\"flex-grow:0.750000;background:#6A1B4D\" "
                        "title=\"#6A1B4D 75.0%\"></span>"
                        "<span style=\"flex-grow:0.250000;background:#F4D35E\" "
                        "title=\"#F4D35E 25.0%\"></span></div>"),
              std::string::npos);
    // The artwork's alternative text is its name; it loads lazily and decodes off the main
    // thread, and a card off the screen is laid out only when scrolled to.
    EXPECT_NE(html.find("<img alt=\"art-1\" loading=\"lazy\" decoding=\"async\" src=\"data:"),
              std::string::npos);
    EXPECT_NE(html.find("content-visibility: auto; contain-intrinsic-size: auto 480px;"),
              std::string::npos);
}

// A colour's contrast is that of the hex values shown, in the card and in the accessible row
// alike: 0.1 on 0.6 is 6.14:1, #1A1A1A on #999999 6.11:1.
TEST(GalleryTest, EveryContrastIsThatOfTheHexValuesShown) {
    GalleryItem item = cardItem(1);
    ImageReport& report = item.report;
    report.colors.backgroundColor = TRColor(0.6, 0.6, 0.6, 1);
    report.colors.textPrimaryColor = TRColor(0.1, 0.1, 0.1, 1);
    const std::string html = galleryHTML({item}, 4.5, "1.0");
    EXPECT_NE(html.find("contrast: <span class=\"pair\">primary 6.11:1 "), std::string::npos);
    EXPECT_NE(html.find("#1A1A1A <span class=\"ratio\">6.11:1 <span class=\"level\">AA</span>"
                        "</span> <span class=\"same\">unchanged</span>"),
              std::string::npos);
    EXPECT_EQ(html.find("6.14:1"), std::string::npos);
}

// With a minimum contrast, a marked second row gives each text colour made to reach it, with
// the contrast and level it reaches as a page shows it; without, there is no such row.
TEST(GalleryTest, AccessibleColoursFollowTheEngineColoursWhenAsked) {
    GalleryItem item = cardItem(1);
    ImageReport& report = item.report;
    EXPECT_EQ(galleryHTML({item}, 0, "1.0").find("class=\"accessible\""), std::string::npos);
    const std::string html = galleryHTML({item}, 7, "1.0");
    const size_t row = html.find("<section class=\"accessible\">\n<h3>Accessible colours "
                                 "<span>made to reach 7:1</span></h3>\n<div class=\"swatches\">\n");
    ASSERT_NE(row, std::string::npos);
    EXPECT_GT(row, html.find("<div class=\"swatches\">"));
    const auto record = nlohmann::ordered_json::parse(reportToJsonText(report, 7, -1));
    const std::tuple<TRColor AnalyzedImageColors::*, const char*, const char*> textColors[] = {
        {&AnalyzedImageColors::textPrimaryColor, "textPrimaryColor", "primary"},
        {&AnalyzedImageColors::textSecondaryColor, "textSecondaryColor", "secondary"},
        {&AnalyzedImageColors::textPrimaryAlternateColor, "textPrimaryAlternateColor",
         "primary alternate"},
        {&AnalyzedImageColors::textSecondaryAlternateColor, "textSecondaryAlternateColor",
         "secondary alternate"},
    };
    size_t at = row;
    for (const auto& [color, name, label] : textColors) {
        const std::string hex = record["accessibleColors"][name]["hex"];
        const double ratio = pageContrast(
            accessibleTextColor(report.colors.*color, report.colors.backgroundColor, 7),
            report.colors.backgroundColor);
        SCOPED_TRACE(name);
        EXPECT_GE(ratio, 7.0);
        const bool same = hex == hexString(report.colors.*color);
        at = html.find("<i style=\"background:" + hex +
                           "\"></i></span><span class=\"text\">"
                           "<span class=\"name\">" +
                           label + "</span><span class=\"value\">" + hex +
                           " <span class=\"ratio\">" + ratioString(ratio) +
                           " <span class=\"level\">AAA</span></span>" +
                           (same ? " <span class=\"same\">unchanged</span>" : "") + "</span>",
                       at);
        EXPECT_NE(at, std::string::npos);
    }
    EXPECT_LT(at, html.find("</section>", row));
}

TEST(GalleryTest, PageIsSelfContained) {
    const std::string html = galleryHTML(galleryItems(), 0, "1.0");
    // Nothing to fetch (base64 has no ':', so "://" can only be a URL).
    for (const char* external : {"://", "url(", "@import", "<link", "<script"}) {
        EXPECT_EQ(html.find(external), std::string::npos) << external;
    }
    size_t images = 0;
    for (size_t at = html.find("<img"); at != std::string::npos; at = html.find("<img", at + 1)) {
        EXPECT_EQ(html.compare(html.find("src=\"", at) + 5, 23, "data:image/jpeg;base64,"), 0);
        ++images;
    }
    EXPECT_EQ(images, std::size(kCards));
    // Every colour is shown with its hex value and each text colour with its contrast.
    const ImageReport report = cardReport(0);
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        const std::string hex = hexString(report.colors.*field.color);
        EXPECT_NE(html.find(hex), std::string::npos) << hex;
    }
}

// Renders the page in headless Chromium and checks that each card shows its background colour
// over a large area and its artwork, exactly as encoded.
TEST(GalleryTest, RendersEachCardInItsBackgroundColourInChromium) {
    const std::string chromium = test::findChromium();
    ASSERT_FALSE(chromium.empty())
        << "Chromium not found: install the Debian package chromium (scripts/install-deps.sh) or "
           "set ZVUI_CHROMIUM to the browser";
    const std::string dir = test::makeTempDir();
    const std::string htmlPath = dir + "/gallery.html";
    const std::string pngPath = dir + "/shot.png";
    std::ofstream(htmlPath) << galleryHTML(galleryItems(), 0, "test");
    const std::string error = test::renderScreenshot(chromium, htmlPath, pngPath, 1400, 1800);
    ASSERT_EQ(error, "");
    test::RGBAImage shot;
    ASSERT_TRUE(test::decodePNGFile(pngPath, shot));
    std::filesystem::copy_file(pngPath, "gallery-screenshot.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(dir);

    std::map<uint32_t, size_t> counts;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
        const uint32_t rgb =
            (uint32_t{shot.rgba[i]} << 16) | (uint32_t{shot.rgba[i + 1]} << 8) | shot.rgba[i + 2];
        ++counts[rgb];
    }
    // Pixels within `tolerance` of a colour in every channel (JPEG moves a flat colour slightly).
    auto near = [&](uint32_t rgb, int tolerance) {
        size_t n = 0;
        for (const auto& [colour, count] : counts) {
            bool close = true;
            for (int shift : {16, 8, 0}) {
                const int d = static_cast<int>((colour >> shift) & 255) -
                              static_cast<int>((rgb >> shift) & 255);
                close = close && d <= tolerance && d >= -tolerance;
            }
            if (close) n += count;
        }
        return n;
    };
    for (const CardColours& card : kCards) {
        // The panel and the artwork's surround, exactly: 280 x 280 less the artwork, plus the
        // text panel.
        EXPECT_GE(counts[card.background], 60000u) << std::hex << card.background;
        // The 200 x 150 artwork, less its rounded corners.
        EXPECT_GE(near(card.artwork, 3), 28000u) << std::hex << card.artwork;
    }
}

// A script run at the end of the page that writes into the body what it finds in each card:
// pairs of text boxes (or the artwork) that overlap, boxes that stick out of their card, and
// texts cut short (wider than their box), each card laid out as it is when scrolled to.
constexpr std::string_view kLayoutProbe = R"JS(<script>
const boxes = '.art, .kicker, .title, .subtitle, .contrast, .lines li > span, .actions .button,'
  + ' .palette, .swatch .chip, .swatch .name, .swatch .value, .accessible h3';
const overlaps = [], outside = [], cut = [];
document.querySelectorAll('.card').forEach((card, n) => {
  card.style.contentVisibility = 'visible'; // laid out as on the screen
  const c = card.getBoundingClientRect();
  const elements = [...card.querySelectorAll(boxes)];
  const rects = elements.map(e => e.getBoundingClientRect());
  const name = e => n + ':' + (e.className || e.tagName.toLowerCase());
  elements.forEach((e, i) => {
    const r = rects[i];
    if (r.left < c.left - 0.5 || r.right > c.right + 0.5 || r.top < c.top - 0.5 ||
        r.bottom > c.bottom + 0.5) outside.push(name(e));
    if (e.scrollWidth > e.clientWidth + 0.5)
      cut.push(name(e) + ' ' + e.textContent);
    for (let j = i + 1; j < elements.length; ++j) {
      const f = elements[j], s = rects[j];
      if (e.contains(f) || f.contains(e)) continue;
      const w = Math.min(r.right, s.right) - Math.max(r.left, s.left);
      const h = Math.min(r.bottom, s.bottom) - Math.max(r.top, s.top);
      if (w > 0.5 && h > 0.5) overlaps.push(name(e) + '/' + name(f));
    }
  });
});
document.body.dataset.cards = document.querySelectorAll('.card').length;
document.body.dataset.overlaps = overlaps.join(' | ') || 'none';
document.body.dataset.outside = outside.join(' | ') || 'none';
document.body.dataset.cut = cut.join(' | ') || 'none';
</script>)JS";

std::string bodyAttribute(const std::string& dom, const std::string& name) {
    const std::string key = name + "=\"";
    const size_t at = dom.find(key);
    if (at == std::string::npos) return "missing";
    const size_t start = at + key.size();
    return dom.substr(start, dom.find('"', start) - start);
}

// Cards with long and short names, paths and accessible colours, on a phone, a desktop and a
// wide screen: no two text boxes of a card overlap, none leaves its card, none is cut short.
TEST(GalleryTest, NoTextOfACardOverlapsAnotherOrIsCutInChromium) {
    const std::string chromium = test::findChromium();
    ASSERT_FALSE(chromium.empty())
        << "Chromium not found: install the Debian package chromium (scripts/install-deps.sh) or "
           "set ZVUI_CHROMIUM to the browser";
    const std::string names[] = {
        "covers/a-remarkably-long-artwork-title-that-wraps-onto-several-lines-on-a-desktop.jpg",
        "x.png",
        "covers/2026/winter/Unbrokenartworktitlewithoutanyspaceorhyphenatalltospeakof.webp",
        "b.jpg",
    };
    std::vector<GalleryItem> items;
    for (size_t i = 0; i < std::size(names); ++i) {
        GalleryItem item = cardItem(i % std::size(kCards));
        item.report.file = names[i];
        items.push_back(item);
    }
    GalleryItem failed;
    failed.report.file = names[0];
    failed.report.status = ReportStatus::unknownFormat;
    failed.report.error = "not a PNG, JPEG, WebP, GIF or AVIF image";
    items.push_back(failed);
    const std::string dir = test::makeTempDir();
    const std::string page = dir + "/gallery.html";
    for (const double minContrast : {7.0, 0.0}) {
        std::string html = galleryHTML(items, minContrast, "test");
        html.insert(html.rfind("</body>"), kLayoutProbe);
        std::ofstream(page) << html;
        for (const int width : {360, 390, 1400, 2560}) {
            SCOPED_TRACE(std::to_string(width) + " at " + std::to_string(minContrast));
            std::string dom;
            ASSERT_EQ(test::renderDOM(chromium, page, width, 900, dom), "");
            EXPECT_EQ(bodyAttribute(dom, "data-cards"), std::to_string(items.size()));
            EXPECT_EQ(bodyAttribute(dom, "data-overlaps"), "none");
            EXPECT_EQ(bodyAttribute(dom, "data-outside"), "none");
            EXPECT_EQ(bodyAttribute(dom, "data-cut"), "none");
        }
    }
    std::filesystem::remove_all(dir);
}

// Black art on a black panel and white art on a white one still show their outline: with all
// but the artwork hidden and the page in the panel's colour, a ring of other pixels is left
// around the 200 x 150 artwork.
TEST(GalleryTest, ArtworkIsOutlinedOnAPanelOfItsOwnColourInChromium) {
    const std::string chromium = test::findChromium();
    ASSERT_FALSE(chromium.empty())
        << "Chromium not found: install the Debian package chromium (scripts/install-deps.sh) or "
           "set ZVUI_CHROMIUM to the browser";
    const std::string dir = test::makeTempDir();
    for (const uint32_t rgb : {0x000000u, 0xFFFFFFu}) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%06X", rgb);
        SCOPED_TRACE(hex);
        GalleryItem item{cardReport(0), thumbnailDataURI(solidThumbnail(200, 150, rgb))};
        for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields)
            item.report.colors.*field.color = fromRGB(rgb);
        std::string html = galleryHTML({item}, 0, "test");
        html.insert(html.find("</style>"),
                    std::string("header, .panel, .palette, .swatches { visibility: hidden; }\n"
                                "body, .card { background: ") +
                        hex + " !important; box-shadow: none !important; }\n");
        const std::string page = dir + "/gallery.html";
        const std::string shot = dir + "/shot.png";
        std::ofstream(page) << html;
        ASSERT_EQ(test::renderScreenshot(chromium, page, shot, 1400, 600), "");
        test::RGBAImage image;
        ASSERT_TRUE(test::decodePNGFile(shot, image));
        size_t differing = 0;
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
            bool differs = false;
            for (int c = 0; c < 3; ++c) {
                const int d = image.rgba[i + c] - static_cast<int>((rgb >> (16 - 8 * c)) & 255);
                differs = differs || d > 24 || d < -24;
            }
            differing += differs ? 1 : 0;
        }
        // At least the four sides less their rounded corners (6 pixels), at most a few rings.
        EXPECT_GE(differing, 2u * (200 + 150) - 8 * 6);
        EXPECT_LE(differing, 4u * 2 * (200 + 150));
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace zvui
