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

// One colour of the record: the member's own name, which printed and serialised records use, the
// member, and the forms of the name the other formats use.
struct AnalyzedImageColorField {
    std::string_view name; // "textPrimaryAlternateShadowColor"
    TRColor AnalyzedImageColors::*color;
    std::string_view label;     // "primary alternate shadow": its words after "text"
    std::string_view cssName;   // "text-primary-alternate-shadow": custom properties
    std::string_view snakeName; // "text_primary_alternate_shadow_color": Python
    std::string_view shortName; // "pas": the label's initials ("bg" for the background)
};

// The nine colours in the record's field order, the background first: the one list to walk a
// record's colours by (`record.*field.color`).
inline constexpr std::array<AnalyzedImageColorField, 9> kAnalyzedImageColorFields = {{
    {"backgroundColor", &AnalyzedImageColors::backgroundColor, "background", "background",
     "background_color", "bg"},
    {"textPrimaryColor", &AnalyzedImageColors::textPrimaryColor, "primary", "text-primary",
     "text_primary_color", "p"},
    {"textSecondaryColor", &AnalyzedImageColors::textSecondaryColor, "secondary", "text-secondary",
     "text_secondary_color", "s"},
    {"textPrimaryAlternateColor", &AnalyzedImageColors::textPrimaryAlternateColor,
     "primary alternate", "text-primary-alternate", "text_primary_alternate_color", "pa"},
    {"textSecondaryAlternateColor", &AnalyzedImageColors::textSecondaryAlternateColor,
     "secondary alternate", "text-secondary-alternate", "text_secondary_alternate_color", "sa"},
    {"textPrimaryShadowColor", &AnalyzedImageColors::textPrimaryShadowColor, "primary shadow",
     "text-primary-shadow", "text_primary_shadow_color", "ps"},
    {"textSecondaryShadowColor", &AnalyzedImageColors::textSecondaryShadowColor, "secondary shadow",
     "text-secondary-shadow", "text_secondary_shadow_color", "ss"},
    {"textPrimaryAlternateShadowColor", &AnalyzedImageColors::textPrimaryAlternateShadowColor,
     "primary alternate shadow", "text-primary-alternate-shadow",
     "text_primary_alternate_shadow_color", "pas"},
    {"textSecondaryAlternateShadowColor", &AnalyzedImageColors::textSecondaryAlternateShadowColor,
     "secondary alternate shadow", "text-secondary-alternate-shadow",
     "text_secondary_alternate_shadow_color", "sas"},
}};
