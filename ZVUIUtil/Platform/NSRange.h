#pragma once

#include <cstdint>

// Foundation's integer types and a range of positions (in a string: UTF-16 code units).
using NSInteger = std::int64_t;
using NSUInteger = std::uint64_t;

struct NSRange {
    NSUInteger location = 0;
    NSUInteger length = 0;
    bool operator==(const NSRange&) const = default;
};

inline constexpr NSRange NSMakeRange(NSUInteger location, NSUInteger length) {
    return {location, length};
}
