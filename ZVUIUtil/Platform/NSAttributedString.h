#pragma once

#include <ZVUIUtil/Platform/CGGeometry.h>
#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/Platform/NSRange.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class UIImage;

// Attribute names and dictionaries. A value is any object; a dictionary maps names to values.
using NSAttributedStringKey = std::string;
using NSAttributeDictionary = std::map<NSAttributedStringKey, std::shared_ptr<NSObject>>;

extern ZVUIUTIL_EXPORT const NSAttributedStringKey NSFontAttributeName;            // a UIFont
extern ZVUIUTIL_EXPORT const NSAttributedStringKey NSForegroundColorAttributeName; // a UIColor
extern ZVUIUTIL_EXPORT const NSAttributedStringKey NSAttachmentAttributeName; // an NSTextAttachment

// The character that stands for an attachment in text: U+FFFC OBJECT REPLACEMENT CHARACTER.
inline constexpr char16_t NSAttachmentCharacter = 0xFFFC;

// An inline image in attributed text. Its bounds stay zero unless set.
class ZVUIUTIL_EXPORT NSTextAttachment : public NSObject {
public:
    static std::shared_ptr<NSTextAttachment> make() { return std::make_shared<NSTextAttachment>(); }

    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds) { bounds_ = bounds; }

private:
    std::shared_ptr<UIImage> image_;
    CGRect bounds_;
};

class ZVUIUTIL_EXPORT NSMutableAttributedString;

// Immutable text whose characters carry attributes. Characters are UTF-8 inside; lengths, indexes
// and ranges count UTF-16 code units, as the platform does (a character outside the Basic
// Multilingual Plane counts 2; a byte of malformed UTF-8 counts 1). Attribute values are shared,
// not copied. An immutable string is safe to share between threads.
class ZVUIUTIL_EXPORT NSAttributedString : public NSObject {
public:
    // initWithString: and initWithString:attributes: every character carries exactly `attributes`.
    static std::shared_ptr<NSAttributedString> make(const std::string& string = {},
                                                    const NSAttributeDictionary& attributes = {});
    // One attachment character carrying the attachment; no other attribute. A null attachment
    // gives the character alone.
    static std::shared_ptr<NSAttributedString>
    attributedStringWithAttachment(const std::shared_ptr<NSTextAttachment>& attachment);

    NSAttributedString(const std::string& string, const NSAttributeDictionary& attributes);

    const std::string& string() const { return string_; }
    NSUInteger length() const { return length_; }

    // The attributes at `index` and, if asked for, the longest range around it over which they are
    // the same. Beyond the end: no attributes and an empty range at the end.
    NSAttributeDictionary attributesAtIndex(NSUInteger index,
                                            NSRange* effectiveRange = nullptr) const;
    // One attribute at `index`, or null.
    std::shared_ptr<NSObject> attribute(const NSAttributedStringKey& name, NSUInteger index,
                                        NSRange* effectiveRange = nullptr) const;

    // Same characters and same values (the same objects) over the same ranges.
    bool isEqualToAttributedString(const NSAttributedString& other) const;

    // An immutable copy (also of a mutable string) and a mutable copy.
    std::shared_ptr<NSAttributedString> copy() const;
    std::shared_ptr<NSMutableAttributedString> mutableCopy() const;

protected:
    friend class NSMutableAttributedString;

    // A stretch of `length` UTF-16 units that carry the same attributes; runs are never empty and
    // neighbouring runs differ.
    struct Run {
        NSUInteger length;
        NSAttributeDictionary attributes;
        bool operator==(const Run&) const = default;
    };

    void assign(const NSAttributedString& other);

    std::string string_;
    NSUInteger length_ = 0;
    std::vector<Run> runs_;
};

// Mutable attributed text. Not safe to change from two threads at once.
class ZVUIUTIL_EXPORT NSMutableAttributedString : public NSAttributedString {
public:
    static std::shared_ptr<NSMutableAttributedString>
    make(const std::string& string = {}, const NSAttributeDictionary& attributes = {});

    NSMutableAttributedString(const std::string& string, const NSAttributeDictionary& attributes);

    // Appends the characters with their attributes; appending the receiver to itself doubles it.
    // A null string appends nothing.
    void appendAttributedString(const std::shared_ptr<const NSAttributedString>& string);
    void appendAttributedString(const NSAttributedString& string);

    // Sets `name` to `value` over the range, replacing an earlier value of that name there and
    // keeping other attributes. A null value sets nothing; the part of the range beyond the end is
    // ignored.
    void addAttribute(const NSAttributedStringKey& name, const std::shared_ptr<NSObject>& value,
                      NSRange range);
    void addAttributes(const NSAttributeDictionary& attributes, NSRange range);
    void removeAttribute(const NSAttributedStringKey& name, NSRange range);

private:
    template <class Change> void changeAttributes(NSRange range, Change change);
    void coalesce();
};
