#pragma once

#include <ZVUIService/Report.h>

#include <string>
#include <string_view>
#include <vector>

namespace zvui {

// Replaces & < > " ' with character references, so the text is safe in element content and in
// quoted attribute values.
std::string escapeHTML(std::string_view text);

// One card of the gallery: an image's report and, when it was analysed, its thumbnail as a data
// URI (thumbnailDataURI; empty shows none).
struct GalleryItem {
    ImageReport report;
    std::string thumbnailURI;
};

// One self-contained HTML page (no external resources) with a card per item, in order: the
// thumbnail beside a panel in the background colour carrying a title, subtitle and further lines
// in the text colours with their shadows, then the nine colours as labelled swatches with hex
// values and contrast ratios, each text colour's with its WCAG level (a failing one marked in
// red). With a minContrast above 0, a second, marked row gives the text colours made to reach it
// (accessibleTextColor) with the contrast and level each reaches. The artwork loads lazily and
// cards off the screen are laid out only when scrolled to. A failed report gets a card that
// gives the reason. The cards fill the width in columns of at least 560 pixels, one on a phone,
// the card stacked on narrow screens; a panel grows with its text.
std::string galleryHTML(const std::vector<GalleryItem>& items, double minContrast,
                        std::string_view version);

} // namespace zvui
