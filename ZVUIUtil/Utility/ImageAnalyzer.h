#pragma once

#include <ZVUIUtil/Platform/CGContext.h>
#include <ZVUIUtil/Utility/AnalyzedImageColors.h>
#include <ZVUIUtil/Utility/HSVColor.h>
#include <ZVUIUtil/Utility/TRColor.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Image colour analysis: chooses a background colour, two text colours that read on it, a softer
// alternate of each and a shadow for all four, from a 22 x 22 bitmap of the artwork.
//
// The algorithm, in stage order:
// 1. Colour maps: the 20 x 20 interior gives 400 hue/saturation/value/luminance records,
//    row-major, and their mean luminance. The one-pixel frame is never read: it holds the
//    resampling fringe of the artwork's edges. Bytes are blue, green, red, alpha when the byte
//    order has 0x1000 or 0x2000 set, else alpha, red, green, blue; alpha is ignored and colour is
//    not un-premultiplied.
// 2. Weights: text is laid over the left of the artwork and the top corners, so pixels there
//    count up to 3 times: 0.75 x (M - distance) with M = 20 x 0.2f, a fifth of the side, and at
//    least 1.
// 3. Quantisation: in scan order the first free pixel seeds a bucket and absorbs every later free
//    pixel within 0.08f of the seed in hue (wrapping), saturation and value (about 20 levels of
//    each 8-bit channel, so the smooth shades of one surface share a bucket). The bucket takes
//    the colour of its heaviest member, the first in scan order among equals, whose weight map
//    entry holds the bucket's total weight, every other entry 0.
// 4. Dominant colours: the seeds in scan order, merged when within 0.07f or, for two greys
//    (saturation < 0.05f) or two near-blacks (luminance < 0.015f), whose hue means nothing, when
//    they contrast by at most 1.66f; sorted heaviest first by a stable sort, so colours of
//    equal weight keep their scan order.
// 5. Background: the heaviest colour. A mid-tone (contrast with middle grey, luminance 0.18f,
//    below 1.3f) lets neither black nor white text stand out, so it is exchanged for the second
//    or third colour when that weighs nearly as much (0.9 < first / k-th < 1.112) and contrasts
//    more; a mid-tone that remains is darkened (saturation x 1.1f, value x 0.8f) when the artwork
//    or the colour itself is dark.
// 6. Text: the first dominant colour of opposite lightness with contrast >= 4.6f (ordinary text)
//    is the primary and the next after it with contrast >= 3.1f (large text) the secondary, each
//    pushed in value away from the background (factor 0.45f). Failing that the two
//    highest-contrast colours from entry 1 on are pushed (0.2f) and kept when they reach 3.1f;
//    what still fails becomes white or black tinted 0.05f (primary) or 0.1f (secondary) toward
//    the background. The higher-contrast colour ends as the primary.
// 7. Derived: each alternate is its text colour blended 0.2f toward the background; each shadow
//    is white (for dark text) or black, blended toward the background by about 1.2 times their
//    luminance difference (1 - (1 + |dL| x -2 x (1 - 0.4f))).
//
// Single-precision constants are widened to double and used in double arithmetic in the written
// order, so results are the same bit for bit on every build. The work is fixed: 400 pixels, at
// most 400 x 399 / 2 pair tests, 484 records, 400 weights and a 400-byte table, plus two short
// lists. One analyzer serves one analysis on one thread and is not copied; it only reads the
// bitmap, which the caller keeps.

// One pixel offered to a quantisation bucket.
struct sortQuantizeColorEntry {
    HSVColor color;
    uint32_t index = 0; // grid index, row x 20 + column
    double weight = 0;
};

// One candidate dominant colour.
struct sortColorEntry {
    double weight = 0;
    TRColor color;
    double luminance = 0; // the seed's luminance; carried along only
};

// Heaviest first: whether a weighs more than b.
ZVUIUTIL_EXPORT bool CompareQuantizeSortcolor(sortQuantizeColorEntry a, sortQuantizeColorEntry b);
ZVUIUTIL_EXPORT bool CompareSortColor(sortColorEntry a, sortColorEntry b);

// Whether `color` contrasts with luminance 0.18f by less than 1.3f.
ZVUIUTIL_EXPORT bool colorIsCloseToMidtone(TRColor color);
// Whether the luminance of `color` is at least 0.18f.
ZVUIUTIL_EXPORT bool IsLightColor(const TRColor& color);
// Opposite lightness and a contrast of at least 4.6f (contrastsWithColor) or 3.1f
// (contrastsEnoughWithColor).
ZVUIUTIL_EXPORT bool contrastsWithColor(TRColor a, TRColor b);
ZVUIUTIL_EXPORT bool contrastsEnoughWithColor(TRColor a, TRColor b);

// Light (0) or dark (1), as GetColorLuminanceTypeOfColor reports it.
enum ColorLuminanceType : int {
    kColorLuminanceTypeLight = 0,
    kColorLuminanceTypeDark = 1,
};

class ZVUIUTIL_EXPORT ImageAnalyzer {
public:
    static constexpr uint32_t kBitmapSide = 22;
    static constexpr uint32_t kGridSide = 20;
    static constexpr uint32_t kGridCount = kGridSide * kGridSide;
    static constexpr uint32_t kColorMapCount = kBitmapSide * kBitmapSide;

    ImageAnalyzer();
    ~ImageAnalyzer();
    ImageAnalyzer(const ImageAnalyzer&) = delete;
    ImageAnalyzer& operator=(const ImageAnalyzer&) = delete;

    // Runs every stage; false (and the analysis stops) when the context is null or a stage fails.
    bool AnalyzeImage(CGContext* context);

    // Fills colorMap and averageLuminance; false for a null context, a size other than 22 x 22,
    // no pixel storage, or no memory for colorMap.
    bool GenerateColorMaps(CGContext* context);
    // Weight of grid point (column, row), at least 1; reads no member.
    double WeightForPointOnEdge(uint32_t column, uint32_t row) const;
    double GetBorderMarginInPercentage() const;
    // The margin borderMarginPercentage x max(imageHeight, imageWidth), rounded up and rounded to
    // nearest (ties to even).
    std::pair<double, double> GetBorderMarginInPixels() const;

    // Fills weightMap; false when it or the assignment table cannot be had.
    bool QuantizeColorMaps();
    // Adds the entry's weight to the first list entry close to it, else appends it.
    void AddQuantizeColorEntryToSet(sortQuantizeColorEntry& entry,
                                    std::vector<sortQuantizeColorEntry>& list);

    // Computes the dominant colours on the first call (when the list is empty) and returns them.
    std::vector<TRColor>& DominantColors();
    // Adds the entry's weight to the first list entry close to it, else appends it.
    void AddDominantColorEntryToSet(sortColorEntry& entry, std::vector<sortColorEntry>& list);

    void PickBackgroundColor();

    void PickTextColors();
    // `color` with its value pushed away from the background's lightness (1 - (1 - v) x factor on
    // a dark background, v x factor on a light one); hue, saturation and alpha kept.
    TRColor EnhanceContrastWithColor(TRColor color, TRColor background, double factor);

    void DoPostImageAnalysis();
    TRColor CalculateAlternateTextColorForColor(const TRColor& color);
    TRColor CalculateOneShadowColor(const TRColor& color, const TRColor& background);
    ColorLuminanceType GetColorLuminanceTypeOfColor(TRColor color);
    // 0.8f of the saturation; alpha 1.
    TRColor MakeDesaturatedTextColorFor(TRColor color);

    std::unique_ptr<HSVColor[]> colorMap; // kColorMapCount records, the first kGridCount used
    std::unique_ptr<double[]> weightMap;  // kGridCount weights
    double imageWidth = 0;                // set by nothing; read by GetBorderMarginInPixels
    double imageHeight = 0;               // likewise
    TRColor backgroundColor;
    TRColor textPrimaryColor;
    TRColor textSecondaryColor;
    TRColor textPrimaryAlternateColor;
    TRColor textSecondaryAlternateColor;
    TRColor textPrimaryShadowColor;
    TRColor textPrimaryAlternateShadowColor;
    TRColor textSecondaryShadowColor;
    TRColor textSecondaryAlternateShadowColor;
    std::vector<TRColor> dominantColors; // heaviest first
    std::vector<double> dominantColorWeights;
    double borderMarginPercentage = 0;
    double averageLuminance = 0;
};

// Analyses the 22 x 22 bitmap of `context` into `result`. False, with `result` untouched, for a
// null context, a bitmap of another size or without storage, or when a working array cannot be
// had. Only std::bad_alloc may escape, from a growable list, and leaves `result` untouched.
[[nodiscard]] ZVUIUTIL_EXPORT bool AnalyzeImagePlease(CGContext* context,
                                                      AnalyzedImageColors& result);

// One of the dominant colours the analysis ranked, and its weight (the weights of the pixels it
// gathered).
struct ZVDominantColor {
    TRColor color;
    double weight = 0;
};

// AnalyzeImagePlease, giving besides the record the dominant colours as the engine ranked them,
// heaviest first (`dominant` replaced on success, untouched otherwise). The record is the same.
[[nodiscard]] ZVUIUTIL_EXPORT bool AnalyzeImagePlease(CGContext* context,
                                                      AnalyzedImageColors& result,
                                                      std::vector<ZVDominantColor>& dominant);
