/*
 * Supplies plain value types for points, sizes and rectangles, with constexpr builders and edge
 * readers that work on them. There is no shared state, and a default-made value is all zeros. A
 * rectangle is kept as given: nothing here standardises a negative size, so code that needs its
 * edges in order must sort them itself.
 */
#pragma once

#include <cstddef>

// Geometry in points or pixels, double precision, origin at the top left for images and views.
using CGFloat = double;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

inline constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) {
    return {x, y};
}
inline constexpr CGSize CGSizeMake(CGFloat width, CGFloat height) {
    return {width, height};
}
inline constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return {{x, y}, {width, height}};
}
inline constexpr CGRect CGRectZero{};

inline constexpr CGFloat CGRectGetMinX(const CGRect& r) {
    return r.origin.x;
}
inline constexpr CGFloat CGRectGetMinY(const CGRect& r) {
    return r.origin.y;
}
// With a negative width this lies left of CGRectGetMinX: x 5 and width -2 give 3.
inline constexpr CGFloat CGRectGetMaxX(const CGRect& r) {
    return r.origin.x + r.size.width;
}
inline constexpr CGFloat CGRectGetMaxY(const CGRect& r) {
    return r.origin.y + r.size.height;
}
inline constexpr CGFloat CGRectGetMidX(const CGRect& r) {
    return r.origin.x + r.size.width / 2;
}
inline constexpr CGFloat CGRectGetMidY(const CGRect& r) {
    return r.origin.y + r.size.height / 2;
}
inline constexpr CGFloat CGRectGetWidth(const CGRect& r) {
    return r.size.width;
}
inline constexpr CGFloat CGRectGetHeight(const CGRect& r) {
    return r.size.height;
}
