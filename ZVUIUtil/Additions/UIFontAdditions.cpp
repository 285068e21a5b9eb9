/*
 * Derives layout distances from a font's metrics; an ascender of 15, a cap height of 11 and a
 * descender of -4 give 4, 15 and 4.
 */
#include <ZVUIUtil/Additions/UIFontAdditions.h>

namespace ZVUIAdditions {

double zv_distanceFromCapHeightToAscent(const std::shared_ptr<UIFont>& font) {
    return font ? font->ascender() - font->capHeight() : 0.0;
}

double zv_distanceFromFirstBaselineToTop(const std::shared_ptr<UIFont>& font) {
    return font ? font->ascender() : 0.0;
}

double zv_distanceFromLastBaselineToBottom(const std::shared_ptr<UIFont>& font) {
    return font ? -font->descender() : 0.0;
}

} // namespace ZVUIAdditions
