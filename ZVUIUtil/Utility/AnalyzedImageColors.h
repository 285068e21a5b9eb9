#pragma once

#include <ZVUIUtil/Utility/TRColor.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <array>
#include <string_view>

// The colours the analysis engine chose for one image, filled by AnalyzeImagePlease. A plain value
// record; its operations are pure.
//
// The plain shadows come before the alternate shadows here, unlike in ImageAnalyzer; the two are
// copied field by field by name.
struct ZVUIUTIL_EXPORT AnalyzedImageColors {
    TRColor backgroundColor;
    TRColor textPrimaryColor;
    TRColor textSecondaryColor;
    TRColor textPrimaryAlternateColor;
    TRColor textSecondaryAlternateColor;
    TRColor textPrimaryShadowColor;
    TRColor textSecondaryShadowColor;
    TRColor textPrimaryAlternateShadowColor;
    TRColor textSecondaryAlternateShadowColor;
    double borderMarginPercentage;
    bool isValid;
    bool isBackgroundLight;
    bool isTextPrimaryLight;
    bool isTextSecondaryLight;
    bool hasBorderMargin;

    // Nine opaque blacks, margin 0, every flag false.
    AnalyzedImageColors();

    // Highlight of a selected row: dark grey (0.333) for an invalid record; textSecondaryColor when
    // both flags are set; otherwise black on a light background or white on a dark one, with alpha
    // 0.25 when `first` is set and 0.15 (single precision) when not.
    TRColor GetSelectionColorForState(bool first, bool second) const;
    // Text on that highlight: white for an invalid record; with both flags white or black against
    // textSecondaryColor; otherwise black on a light background and white on a dark one.
    TRColor GetSelectedRowTextColorForState(bool first, bool second) const;
    // `color` with half its alpha.
    TRColor GetDimmedTextColorForColor(TRColor color);
};

// One colour of the record: the member's own name, which printed and serialised records use, and
// the member.
struct AnalyzedImageColorField {
    std::string_view name;
    TRColor AnalyzedImageColors::*color;
};

// The nine colours in the record's field order, the background first: the one list to walk a
// record's colours by (`record.*field.color`).
inline constexpr std::array<AnalyzedImageColorField, 9> kAnalyzedImageColorFields = {{
    {"backgroundColor", &AnalyzedImageColors::backgroundColor},
    {"textPrimaryColor", &AnalyzedImageColors::textPrimaryColor},
    {"textSecondaryColor", &AnalyzedImageColors::textSecondaryColor},
    {"textPrimaryAlternateColor", &AnalyzedImageColors::textPrimaryAlternateColor},
    {"textSecondaryAlternateColor", &AnalyzedImageColors::textSecondaryAlternateColor},
    {"textPrimaryShadowColor", &AnalyzedImageColors::textPrimaryShadowColor},
    {"textSecondaryShadowColor", &AnalyzedImageColors::textSecondaryShadowColor},
    {"textPrimaryAlternateShadowColor", &AnalyzedImageColors::textPrimaryAlternateShadowColor},
    {"textSecondaryAlternateShadowColor", &AnalyzedImageColors::textSecondaryAlternateShadowColor},
}};
