/*
 * Makes colours from components in a device colour space, reads them back as RGBA and compares
 * them. Each colour keeps its own reference to its space, taken in the constructor and released in
 * the destructor.
 */
#include <ZVUIUtil/Platform/UIColor.h>

std::shared_ptr<UIColor> UIColor::colorWithRed(double red, double green, double blue,
                                               double alpha) {
    // The holder drops the creation reference on return; the colour has retained the space by
    // then.
    CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
    return std::make_shared<UIColor>(space.get(), std::vector<double>{red, green, blue, alpha});
}

std::shared_ptr<UIColor> UIColor::colorWithWhite(double white, double alpha) {
    CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceGray());
    return std::make_shared<UIColor>(space.get(), std::vector<double>{white, alpha});
}

std::shared_ptr<UIColor> UIColor::whiteColor() {
    return colorWithWhite(1.0, 1.0);
}
std::shared_ptr<UIColor> UIColor::blackColor() {
    return colorWithWhite(0.0, 1.0);
}
std::shared_ptr<UIColor> UIColor::darkGrayColor() {
    return colorWithWhite(1.0 / 3.0, 1.0);
}

UIColor::UIColor(CGColorSpaceRef space, std::vector<double> components)
    : space_(CGColorSpaceRetain(space)), components_(std::move(components)) {}

UIColor::~UIColor() {
    CGColorSpaceRelease(space_);
}

bool UIColor::getRed(double& red, double& green, double& blue, double& alpha) const {
    const CGColorSpaceModel model = CGColorSpaceGetModel(space_);
    // The count is checked with the model because the public constructor takes any vector, and the
    // reads below index it directly.
    if (model == kCGColorSpaceModelMonochrome && components_.size() == 2) {
        red = green = blue = components_[0];
        alpha = components_[1];
        return true;
    }
    if (model == kCGColorSpaceModelRGB && components_.size() == 4) {
        red = components_[0];
        green = components_[1];
        blue = components_[2];
        alpha = components_[3];
        return true;
    }
    return false;
}

bool UIColor::isEqual(const UIColor& other) const {
    // Equality is exact and per space: white from colorWithWhite(1, 1) differs from
    // colorWithRed(1, 1, 1, 1), though getRed gives both the same values.
    return CFEqual(space_, other.space_) && components_ == other.components_;
}
