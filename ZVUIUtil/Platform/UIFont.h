#pragma once

#include <ZVUIUtil/Platform/CGGeometry.h>
#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>
#include <string>

// An immutable font: a name, a size and vertical metrics in points, measured from the baseline
// upwards (the descender is negative below the baseline). Safe to share between threads.
class ZVUIUTIL_EXPORT UIFont : public NSObject {
public:
    // A font with exactly the metrics given.
    static std::shared_ptr<UIFont> fontWithName(const std::string& fontName, CGFloat pointSize,
                                                CGFloat ascender, CGFloat capHeight,
                                                CGFloat descender);
    // The system font at a size: ascender 0.95, cap height 0.7, descender -0.25 of the size.
    static std::shared_ptr<UIFont> systemFontOfSize(CGFloat pointSize);
    static std::shared_ptr<UIFont> boldSystemFontOfSize(CGFloat pointSize);

    UIFont(std::string fontName, CGFloat pointSize, CGFloat ascender, CGFloat capHeight,
           CGFloat descender);

    const std::string& fontName() const { return fontName_; }
    CGFloat pointSize() const { return pointSize_; }
    CGFloat ascender() const { return ascender_; }
    CGFloat capHeight() const { return capHeight_; }
    CGFloat descender() const { return descender_; }

private:
    std::string fontName_;
    CGFloat pointSize_;
    CGFloat ascender_;
    CGFloat capHeight_;
    CGFloat descender_;
};
