#pragma once

#include <ZVUIUtil/Platform/CGContext.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The drawing routines without their fast paths: every pixel resampled and composited by the
// general arithmetic. CGContextFillRect and CGContextDrawImage give the same bytes; these stay
// reachable so that tests can hold the fast paths to them.
namespace zvdrawing {

void fillRectGeneral(CGContextRef context, CGRect rect);
void drawImageGeneral(CGContextRef context, CGRect rect, CGImageRef image);

// One source pixel that a resampled pixel reads, and its weight.
struct Tap {
    size_t index;
    double weight;
};

// The four channels of the 4-byte pixels of `row` at the taps, each weighted and summed from 0 in
// tap order, into out[0..3]. CGContextDrawImage uses the SSE2 form where the target has SSE2:
// two channels share each multiplication and addition, which round as the scalar ones do, so
// both give the same sums.
void sumTapsScalar(const std::vector<Tap>& taps, const uint8_t* row, double out[4]);
#if defined(__SSE2__)
void sumTapsSSE2(const std::vector<Tap>& taps, const uint8_t* row, double out[4]);
#endif

} // namespace zvdrawing
