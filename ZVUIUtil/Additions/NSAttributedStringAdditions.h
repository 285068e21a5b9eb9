#pragma once

#include <ZVUIUtil/Platform/NSAttributedString.h>
#include <ZVUIUtil/Platform/UIColor.h>
#include <ZVUIUtil/Platform/UIFont.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIImage;

// Building and joining attributed text with the font and foreground-colour attributes.
//
// Every function that returns an attributed string returns a new immutable one; the mutating
// functions change only their receiver (which must not be changed from two threads at once). A
// null receiver, string, image, font or colour changes nothing. Strings are UTF-8.
namespace ZVUIAdditions {

// NSString

// The characters with no attributes.
ZVUIUTIL_EXPORT std::shared_ptr<NSAttributedString> zv_attributedString(const std::string& string);
// The characters with the font and the colour, each only when not null.
ZVUIUTIL_EXPORT std::shared_ptr<NSAttributedString>
zv_attributedStringWithFont(const std::string& string, const std::shared_ptr<UIFont>& font);
ZVUIUTIL_EXPORT std::shared_ptr<NSAttributedString>
zv_attributedStringWithFont(const std::string& string, const std::shared_ptr<UIFont>& font,
                            const std::shared_ptr<UIColor>& textColor);
ZVUIUTIL_EXPORT std::shared_ptr<NSAttributedString>
zv_attributedStringWithTextColor(const std::string& string,
                                 const std::shared_ptr<UIColor>& textColor);
// The characters carrying exactly `attributes` over their whole length.
ZVUIUTIL_EXPORT std::shared_ptr<NSAttributedString>
zv_attributedStringWithAttributes(const std::string& string,
                                  const NSAttributeDictionary& attributes);

// NSMutableAttributedString

ZVUIUTIL_EXPORT void zv_appendString(const std::shared_ptr<NSMutableAttributedString>& text,
                                     const std::string& string);
ZVUIUTIL_EXPORT void zv_appendString(const std::shared_ptr<NSMutableAttributedString>& text,
                                     const std::string& string,
                                     const NSAttributeDictionary& attributes);
// Appends one attachment character showing the image.
ZVUIUTIL_EXPORT void zv_appendImage(const std::shared_ptr<NSMutableAttributedString>& text,
                                    const std::shared_ptr<UIImage>& image);
// Set the attribute over the receiver's present length, replacing an earlier value there; text
// appended later does not get it.
ZVUIUTIL_EXPORT void zv_setFont(const std::shared_ptr<NSMutableAttributedString>& text,
                                const std::shared_ptr<UIFont>& font);
ZVUIUTIL_EXPORT void zv_setTextColor(const std::shared_ptr<NSMutableAttributedString>& text,
                                     const std::shared_ptr<UIColor>& textColor);

// NSAttributedString (type-level)
//
// The parts in order, with the separator between each two neighbours and never at either end.
// Empty and null parts still get their separators; each part keeps its attributes; a plain
// separator carries none; a null or empty separator joins the parts directly.
ZVUIUTIL_EXPORT std::shared_ptr<NSAttributedString>
zv_combine(const std::vector<std::shared_ptr<NSAttributedString>>& parts);
ZVUIUTIL_EXPORT std::shared_ptr<NSAttributedString>
zv_combine(const std::vector<std::shared_ptr<NSAttributedString>>& parts,
           const std::optional<std::string>& separator);
ZVUIUTIL_EXPORT std::shared_ptr<NSAttributedString>
zv_combineWithAttributedSeparator(const std::vector<std::shared_ptr<NSAttributedString>>& parts,
                                  const std::shared_ptr<NSAttributedString>& attributedSeparator);

} // namespace ZVUIAdditions
