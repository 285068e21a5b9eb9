/*
 * Runs the analysis stages in order and hands their outcome to callers as plain records. The
 * stages pass data through the analyzer's members, so each relies on those before it having run on
 * the same object. The exported functions use a local analyzer for one call, and copy from it only
 * after the whole run has succeeded.
 */
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

ImageAnalyzer::ImageAnalyzer() = default;

ImageAnalyzer::~ImageAnalyzer() {
    colorMap.reset();
    weightMap.reset();
}

// The order matters: quantisation works on the colour map, the background pick needs the quantised
// weights and the mean luminance, the text colours are chosen against that background, and the
// derived colours start from both. Only the first two stages can report failure, and a false
// return may leave members already changed.
bool ImageAnalyzer::AnalyzeImage(CGContext* context) {
    if (!context) return false;
    if (!GenerateColorMaps(context)) return false;
    if (!QuantizeColorMaps()) return false;
    PickBackgroundColor();
    PickTextColors();
    DoPostImageAnalysis();
    return true;
}

namespace {

// Runs the analysis and fills `result` from it; the analyzer is kept for what else is wanted.
bool analyzeInto(ImageAnalyzer& analyzer, CGContext* context, AnalyzedImageColors& result) {
    if (!context) return false;
    if (!analyzer.AnalyzeImage(context)) return false;

    result.backgroundColor = analyzer.backgroundColor;
    result.textPrimaryColor = analyzer.textPrimaryColor;
    result.textSecondaryColor = analyzer.textSecondaryColor;
    result.textPrimaryAlternateColor = analyzer.textPrimaryAlternateColor;
    result.textSecondaryAlternateColor = analyzer.textSecondaryAlternateColor;
    result.textPrimaryShadowColor = analyzer.textPrimaryShadowColor;
    result.textSecondaryShadowColor = analyzer.textSecondaryShadowColor;
    result.textPrimaryAlternateShadowColor = analyzer.textPrimaryAlternateShadowColor;
    result.textSecondaryAlternateShadowColor = analyzer.textSecondaryAlternateShadowColor;
    result.isValid = true;
    // The light flags are computed from the finished colours, so a background darkened from a
    // mid-tone is judged by its darkened luminance.
    result.isBackgroundLight = IsLightLuminance(result.backgroundColor.GetLuminance());
    result.isTextPrimaryLight = IsLightLuminance(result.textPrimaryColor.GetLuminance());
    result.isTextSecondaryLight = IsLightLuminance(result.textSecondaryColor.GetLuminance());
    result.borderMarginPercentage = analyzer.borderMarginPercentage;
    result.hasBorderMargin = result.borderMarginPercentage > 0;
    return result.isValid;
}

} // namespace

bool AnalyzeImagePlease(CGContext* context, AnalyzedImageColors& result) {
    ImageAnalyzer analyzer;
    return analyzeInto(analyzer, context, result);
}

bool AnalyzeImagePlease(CGContext* context, AnalyzedImageColors& result,
                        std::vector<ZVDominantColor>& dominant) {
    ImageAnalyzer analyzer;
    if (!analyzeInto(analyzer, context, result)) return false;
    std::vector<ZVDominantColor> ranked;
    ranked.reserve(analyzer.dominantColors.size());
    // Colours and weights are parallel lists, joined here by index.
    for (size_t i = 0; i < analyzer.dominantColors.size(); ++i)
        ranked.push_back({analyzer.dominantColors[i], analyzer.dominantColorWeights[i]});
    // Filled aside and moved in last, so a failed allocation leaves the caller's earlier list
    // whole.
    dominant = std::move(ranked);
    return true;
}
