#pragma once

#include <ZVUIUtil/Utility/TRColor.h>

#include <QColor>

#include <memory>

class UIColor;

namespace ZVQt {

// Colours between the library and Qt. QColor keeps 16 bits per component, so a library colour
// comes back exactly only when its components are multiples of 1/65535; a QColor always does.
// Components outside 0..1 are clamped on the way to Qt (QColor would otherwise turn into an
// extended-range colour that most of Qt does not draw).

// An RGB or grey colour's components as sRGB; an ICC-based RGB colour matched to sRGB by Qt; a
// CMYK colour as QColor's CMYK. Invalid for null or another model.
QColor toQColor(const std::shared_ptr<UIColor>& color);
// The colour's sRGB components (extended-range colours unclamped), in device RGB. Null for an
// invalid colour.
std::shared_ptr<UIColor> colorFromQColor(const QColor& color);

QColor toQColor(const TRColor& color);
// Invalid colours give opaque black, the TRColor default.
TRColor trColorFromQColor(const QColor& color);

} // namespace ZVQt
