#pragma once

#include <cstdint>

// The quantiser's pair test over the grid, in structure-of-arrays form.
namespace zvquantize {

// The grid's records, one array a field; a wrapped hue is hue + 1 below the quantiser's
// tolerance, as isWithinTolerance makes it.
struct GridArrays {
    const double* saturations;
    const double* values;
    const double* hues;
    const double* wrappedHues;
};

// close[j] for j in (seed, count): whether record j is within the quantiser's tolerance of record
// `seed` (isWithinTolerance's comparisons on the same values, so its answers) and
// assigned[j] is 0. Branch-free, so that it vectorises: with AVX2 where the processor has it.
void markClose(const GridArrays& grid, uint32_t seed, uint32_t count, const uint8_t* assigned,
               uint8_t* close);

// The two forms markClose chooses from.
void markCloseBaseline(const GridArrays& grid, uint32_t seed, uint32_t count,
                       const uint8_t* assigned, uint8_t* close);
#if defined(__x86_64__) && defined(__GNUC__)
#define ZVUI_QUANTIZE_AVX2 1
bool hasAVX2();
void markCloseAVX2(const GridArrays& grid, uint32_t seed, uint32_t count, const uint8_t* assigned,
                   uint8_t* close);
#endif

} // namespace zvquantize
