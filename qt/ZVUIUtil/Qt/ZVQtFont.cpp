#include <ZVUIUtil/Qt/ZVQtFont.h>

#include <ZVUIUtil/Platform/UIFont.h>

#include <QFontInfo>
#include <QFontMetricsF>

namespace ZVQt {

std::shared_ptr<UIFont> fontFromQFont(const QFont& font) {
    const QFontMetricsF metrics(font);
    // The em size in pixels: the font's pixel size, or its point size at the resolution the
    // metrics are measured at.
    const double size =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * metrics.fontDpi() / 72.0;
    const QFontInfo info(font);
    return UIFont::fontWithName(info.family().toStdString(), size, metrics.ascent(),
                                metrics.capHeight(), -metrics.descent());
}

QFont toQFont(const std::shared_ptr<UIFont>& font) {
    QFont result;
    if (!font) return result;
    result.setFamily(QString::fromStdString(font->fontName()));
    if (font->pointSize() > 0)
        result.setPointSizeF(font->pointSize() * 72.0 / QFontMetricsF(result).fontDpi());
    return result;
}

} // namespace ZVQt
