/*
 * Makes fonts from explicit metrics, or from a point size by fixed proportions for the system
 * fonts. No font file is consulted: a font here is only its name and numbers.
 */
#include <ZVUIUtil/Platform/UIFont.h>

#include <utility>

namespace {

std::shared_ptr<UIFont> systemFont(const char* name, CGFloat pointSize) {
    // At 20 points the ascender is 19, the cap height 14 and the descender -5. Regular and bold
    // get the same metrics and differ only in name.
    return UIFont::fontWithName(name, pointSize, pointSize * 0.95, pointSize * 0.7,
                                pointSize * -0.25);
}

} // namespace

std::shared_ptr<UIFont> UIFont::fontWithName(const std::string& fontName, CGFloat pointSize,
                                             CGFloat ascender, CGFloat capHeight,
                                             CGFloat descender) {
    return std::make_shared<UIFont>(fontName, pointSize, ascender, capHeight, descender);
}

std::shared_ptr<UIFont> UIFont::systemFontOfSize(CGFloat pointSize) {
    return systemFont("System", pointSize);
}

std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(CGFloat pointSize) {
    return systemFont("System-Bold", pointSize);
}

UIFont::UIFont(std::string fontName, CGFloat pointSize, CGFloat ascender, CGFloat capHeight,
               CGFloat descender)
    : fontName_(std::move(fontName)), pointSize_(pointSize), ascender_(ascender),
      capHeight_(capHeight), descender_(descender) {}
