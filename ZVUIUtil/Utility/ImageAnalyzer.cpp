#include <ZVUIUtil/Utility/ImageAnalyzer.h>

ImageAnalyzer::ImageAnalyzer() = default;

ImageAnalyzer::~ImageAnalyzer() {
    colorMap.reset();
    weightMap.reset();
}

bool ImageAnalyzer::AnalyzeImage(CGContext* context) {
    if (!context) return false;
    if (!GenerateColorMaps(context)) return false;
    if (!QuantizeColorMaps()) return false;
    PickBackgroundColor();
    PickTextColors();
    DoPostImageAnalysis();
    return true;
}

bool AnalyzeImagePlease(CGContext* context, AnalyzedImageColors& result) {
    if (!context) return false;
    ImageAnalyzer analyzer;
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
    result.isBackgroundLight = IsLightLuminance(result.backgroundColor.GetLuminance());
    result.isTextPrimaryLight = IsLightLuminance(result.textPrimaryColor.GetLuminance());
    result.isTextSecondaryLight = IsLightLuminance(result.textSecondaryColor.GetLuminance());
    result.borderMarginPercentage = analyzer.borderMarginPercentage;
    result.hasBorderMargin = result.borderMarginPercentage > 0;
    return result.isValid;
}
