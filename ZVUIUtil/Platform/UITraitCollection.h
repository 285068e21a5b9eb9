/*
 * Carries a horizontal size class that is fixed at construction, so holders can share one
 * instance; a change of traits means making another collection.
 */
#pragma once

#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

enum UIUserInterfaceSizeClass : int {
    UIUserInterfaceSizeClassUnspecified = 0,
    UIUserInterfaceSizeClassCompact = 1,
    UIUserInterfaceSizeClassRegular = 2,
};

// The traits of an interface environment. Immutable.
class ZVUIUTIL_EXPORT UITraitCollection : public NSObject {
public:
    static std::shared_ptr<UITraitCollection>
    traitCollectionWithHorizontalSizeClass(UIUserInterfaceSizeClass sizeClass) {
        return std::make_shared<UITraitCollection>(sizeClass);
    }
    // The default, unspecified, does not count as compact, so a popover whose presenter has no
    // traits set is not adapted to full screen.
    explicit UITraitCollection(
        UIUserInterfaceSizeClass horizontalSizeClass = UIUserInterfaceSizeClassUnspecified)
        : horizontalSizeClass_(horizontalSizeClass) {}

    UIUserInterfaceSizeClass horizontalSizeClass() const { return horizontalSizeClass_; }

private:
    const UIUserInterfaceSizeClass horizontalSizeClass_;
};
