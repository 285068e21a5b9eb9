#pragma once

#include <ZVUIUtil/Platform/CGColorSpace.h>
#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>
#include <vector>

// An immutable interface colour: components in a colour space, alpha last. Made in device RGB by
// colorWithRed, in device grey by the named greys. Safe to share between threads.
class ZVUIUTIL_EXPORT UIColor : public NSObject {
public:
    // Components are kept exactly as passed: no clamping, no rounding, no colour matching.
    static std::shared_ptr<UIColor> colorWithRed(double red, double green, double blue,
                                                 double alpha);
    static std::shared_ptr<UIColor> colorWithWhite(double white, double alpha);
    static std::shared_ptr<UIColor> whiteColor();    // grey level 1
    static std::shared_ptr<UIColor> blackColor();    // grey level 0
    static std::shared_ptr<UIColor> darkGrayColor(); // grey level 1/3

    UIColor(CGColorSpaceRef space, std::vector<double> components);
    ~UIColor() override;

    // The space (owned by the colour) and its components, colour components first, then alpha.
    CGColorSpaceRef colorSpace() const { return space_; }
    const std::vector<double>& components() const { return components_; }

    // Red, green, blue and alpha: a grey's level in all three, an RGB colour's own components.
    // False, leaving the outputs alone, for other models.
    bool getRed(double& red, double& green, double& blue, double& alpha) const;

    bool isEqual(const UIColor& other) const;

    // Makes this colour the fill colour of the calling thread's current image context (see
    // UIImage.h); nothing without one.
    void set() const;

private:
    CGColorSpaceRef space_;
    std::vector<double> components_;
};
