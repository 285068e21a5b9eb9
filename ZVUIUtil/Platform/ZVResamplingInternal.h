#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The resampling of CGContextDrawImage: the source pixels each destination pixel reads along an
// axis, and the weighted sums of their channels.
namespace zvdrawing {

// One source pixel that a resampled pixel reads, and its weight.
struct Tap {
    size_t index;
    double weight;
};

// One destination pixel along an axis: its index, the fraction of it the rectangle covers, and
// the source pixels it reads with their weights (summing to 1).
struct AxisPixel {
    size_t index;
    double coverage;
    std::vector<Tap> taps;
};

// A pixel's taps as a run where they form one: consecutive source pixels whose weights but the
// first and the last are one value (an area average's whole source pixels).
struct TapRun {
    bool isRun = false;
    size_t first = 0; // the source pixel of the first tap
    size_t count = 0; // taps, at least 2 in a run
    double firstWeight = 0;
    double interiorWeight = 0;
    double lastWeight = 0;
};
TapRun tapRunOf(const std::vector<Tap>& taps);

// The destination pixels of the span [origin, origin + length) within [0, limit), and for each
// the source pixels of a source of `sourceLength` pixels stretched over the span.
std::vector<AxisPixel> buildAxis(double origin, double length, size_t sourceLength, size_t limit);

// The four channels of the 4-byte pixels of `row` at the taps, each weighted and summed from 0 in
// tap order, into out[0..3]. CGContextDrawImage uses the SSE2 form where the target has SSE2:
// two channels share each multiplication and addition, which round as the scalar ones do, so
// both give the same sums.
void sumTapsScalar(const std::vector<Tap>& taps, const uint8_t* row, double out[4]);
// The sums of CGContextDrawImage: the SSE2 form where the target has SSE2.
void sumTaps(const std::vector<Tap>& taps, const uint8_t* row, double out[4]);
#if defined(__SSE2__)
void sumTapsSSE2(const std::vector<Tap>& taps, const uint8_t* row, double out[4]);
#endif

// The taps of the pixels axis[i] for i in `columns` summed as sumTapsScalar sums them, into
// out[4 i .. 4 i + 3]: with AVX2 where the processor has it, else as CGContextDrawImage sums one
// pixel. runs[i] is tapRunOf(axis[i].taps).
void sumColumns(const std::vector<AxisPixel>& axis, const std::vector<TapRun>& runs,
                const std::vector<size_t>& columns, const uint8_t* row, double* out);
#if defined(__x86_64__) && defined(__GNUC__)
#define ZVUI_DRAWING_AVX2 1
bool hasAVX2();
// Four pixels at a time, each pixel's multiplications and additions rounding as the scalar
// ones do, in the same order.
void sumColumnsAVX2(const std::vector<AxisPixel>& axis, const std::vector<TapRun>& runs,
                    const std::vector<size_t>& columns, const uint8_t* row, double* out);
#endif

} // namespace zvdrawing
