#pragma once

#include <ZVUIUtil/Platform/UIFont.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

// Distances in points from a font's vertical metrics, read at each call. A null font gives 0.
namespace ZVUIAdditions {

// ascender - capHeight
ZVUIUTIL_EXPORT double zv_distanceFromCapHeightToAscent(const std::shared_ptr<UIFont>& font);
// ascender
ZVUIUTIL_EXPORT double zv_distanceFromFirstBaselineToTop(const std::shared_ptr<UIFont>& font);
// -descender: positive for ordinary fonts, whose descender is negative below the baseline
ZVUIUTIL_EXPORT double zv_distanceFromLastBaselineToBottom(const std::shared_ptr<UIFont>& font);

} // namespace ZVUIAdditions
