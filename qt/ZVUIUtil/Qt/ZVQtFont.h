#pragma once

#include <QFont>

#include <memory>

class UIFont;

namespace ZVQt {

// Sizes are in Qt's device-independent pixels, which stand for the library's points.

// A library font with the real font's metrics (QFontMetricsF): its family as the name, its em
// size, ascent as the ascender, cap height, and the descent below the baseline as a negative
// descender; so the font distances (UIFontAdditions.h) are the real font's.
std::shared_ptr<UIFont> fontFromQFont(const QFont& font);
// The Qt font of the library font's name at its size in pixels; Qt's default font for null.
QFont toQFont(const std::shared_ptr<UIFont>& font);

} // namespace ZVQt
