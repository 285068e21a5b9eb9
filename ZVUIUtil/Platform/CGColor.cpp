/*
 * Creates immutable colours that hold their own reference to the space, with alpha stored as the
 * last component.
 */
#include <ZVUIUtil/Platform/CGColorInternal.h>

bool CGColor::isEqual(const CFTypeObject& other) const {
    const auto* color = dynamic_cast<const CGColor*>(&other);
    // Components, alpha included, must match exactly, without tolerance; the spaces match by their
    // own equality rule.
    return color && CFEqual(color->space, space) && color->components == components;
}

CGColorRef CGColorCreate(CGColorSpaceRef space, const double* components) {
    // A null space counts 0 components, so asking before the null check is harmless.
    const size_t count = CGColorSpaceGetNumberOfComponents(space);
    if (!space || !components || count == 0) return nullptr;
    // The extra value is alpha: an RGB space has 3 components, so 4 doubles are read from the
    // caller.
    return new CGColor(space, std::vector<double>(components, components + count + 1));
}

CGColorRef CGColorRetain(CGColorRef color) {
    CFRetain(color);
    return color;
}

void CGColorRelease(CGColorRef color) {
    CFRelease(color);
}

const double* CGColorGetComponents(CGColorRef color) {
    return color ? color->components.data() : nullptr;
}

size_t CGColorGetNumberOfComponents(CGColorRef color) {
    return color ? color->components.size() : 0;
}

CGColorSpaceRef CGColorGetColorSpace(CGColorRef color) {
    return color ? color->space : nullptr;
}

double CGColorGetAlpha(CGColorRef color) {
    return color && !color->components.empty() ? color->components.back() : 0;
}
