/*
 * Builds, extends, styles and joins attributed strings. The font and color builders gather their
 * arguments into one attribute dictionary, and the plain joins turn their separator into an
 * attributed string for zv_combineWithAttributedSeparator, which does the joining. The append and
 * set functions change the given text in place and do nothing when it is null.
 */
#include <ZVUIUtil/Additions/NSAttributedStringAdditions.h>

#include <ZVUIUtil/Image/UIImageAdditions.h>

namespace ZVUIAdditions {

std::shared_ptr<NSAttributedString> zv_attributedString(const std::string& string) {
    return NSAttributedString::make(string);
}

std::shared_ptr<NSAttributedString>
zv_attributedStringWithFont(const std::string& string, const std::shared_ptr<UIFont>& font) {
    return zv_attributedStringWithFont(string, font, nullptr);
}

std::shared_ptr<NSAttributedString>
zv_attributedStringWithTextColor(const std::string& string,
                                 const std::shared_ptr<UIColor>& textColor) {
    return zv_attributedStringWithFont(string, nullptr, textColor);
}

std::shared_ptr<NSAttributedString>
zv_attributedStringWithFont(const std::string& string, const std::shared_ptr<UIFont>& font,
                            const std::shared_ptr<UIColor>& textColor) {
    // A null font or color leaves its key out, so the shorter overloads can pass null for what
    // they lack. With both null the dictionary is empty.
    NSAttributeDictionary attributes;
    if (font) attributes[NSFontAttributeName] = font;
    if (textColor) attributes[NSForegroundColorAttributeName] = textColor;
    return zv_attributedStringWithAttributes(string, attributes);
}

std::shared_ptr<NSAttributedString>
zv_attributedStringWithAttributes(const std::string& string,
                                  const NSAttributeDictionary& attributes) {
    return NSAttributedString::make(string, attributes);
}

void zv_appendString(const std::shared_ptr<NSMutableAttributedString>& text,
                     const std::string& string) {
    if (text) text->appendAttributedString(zv_attributedString(string));
}

void zv_appendString(const std::shared_ptr<NSMutableAttributedString>& text,
                     const std::string& string, const NSAttributeDictionary& attributes) {
    if (text) text->appendAttributedString(zv_attributedStringWithAttributes(string, attributes));
}

void zv_appendImage(const std::shared_ptr<NSMutableAttributedString>& text,
                    const std::shared_ptr<UIImage>& image) {
    if (!text || !image) return;
    // Picks the overload that takes an image, so the image is appended as an attributed string of
    // its own.
    text->appendAttributedString(zv_attributedString(image));
}

void zv_setFont(const std::shared_ptr<NSMutableAttributedString>& text,
                const std::shared_ptr<UIFont>& font) {
    // Covers the text as it is now: with 5 units of text the range is 0 to 5, and anything
    // appended later keeps its own font. Other attributes stay as they are.
    if (text) text->addAttribute(NSFontAttributeName, font, NSMakeRange(0, text->length()));
}

void zv_setTextColor(const std::shared_ptr<NSMutableAttributedString>& text,
                     const std::shared_ptr<UIColor>& textColor) {
    // Colors the present length only, so call it after the last append if the whole text is to
    // have the color.
    if (text)
        text->addAttribute(NSForegroundColorAttributeName, textColor,
                           NSMakeRange(0, text->length()));
}

std::shared_ptr<NSAttributedString>
zv_combine(const std::vector<std::shared_ptr<NSAttributedString>>& parts) {
    return zv_combine(parts, std::string());
}

std::shared_ptr<NSAttributedString>
zv_combine(const std::vector<std::shared_ptr<NSAttributedString>>& parts,
           const std::optional<std::string>& separator) {
    // The separator made here carries no attributes, so it does not take on the font or color of
    // the parts beside it. Use the attributed form to style it.
    return zv_combineWithAttributedSeparator(parts,
                                             separator ? zv_attributedString(*separator) : nullptr);
}

std::shared_ptr<NSAttributedString>
zv_combineWithAttributedSeparator(const std::vector<std::shared_ptr<NSAttributedString>>& parts,
                                  const std::shared_ptr<NSAttributedString>& attributedSeparator) {
    auto result = NSMutableAttributedString::make();
    // A null separator and one of length zero are treated alike: the parts are joined directly.
    const bool separated = attributedSeparator && attributedSeparator->length() != 0;
    // Parts A, B and C with the separator ", " give "A, B, C": it follows indexes 0 and 1 but not
    // 2. One part gets no separator, and an empty list gives an empty string. Parts and separator
    // keep their own attributes.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        result->appendAttributedString(parts[i]);
        // By position, so a part that occurs twice still gets its separator the first time.
        if (separated && i + 1 < parts.size()) result->appendAttributedString(*attributedSeparator);
    }
    // The copy is immutable, so callers do not receive the mutable buffer used for building.
    return result->copy();
}

} // namespace ZVUIAdditions
