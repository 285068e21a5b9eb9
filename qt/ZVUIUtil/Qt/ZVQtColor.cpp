/*
 * Converts colours between the library's UIColor and TRColor and Qt's QColor. The UIColor
 * overloads go through the TRColor ones, which scale components to and from 16 bits. An RGB colour
 * whose ICC profile differs from device RGB's takes one more step towards Qt, a transform to sRGB,
 * while CMYK goes straight to QColor's own CMYK form.
 */
#include <ZVUIUtil/Qt/ZVQtColor.h>

#include <ZVUIUtil/Platform/CFData.h>
#include <ZVUIUtil/Platform/CFType.h>
#include <ZVUIUtil/Platform/UIColor.h>

#include <QColorSpace>
#include <QColorTransform>

#include <algorithm>
#include <cmath>

namespace ZVQt {

namespace {

// NaN is tested first because std::clamp would return it unchanged, every comparison with NaN
// being false, and lround has no defined result for it.
double clamped(double component) {
    return std::isnan(component) ? 0.0 : std::clamp(component, 0.0, 1.0);
}

// The ICC-based space's profile as Qt's colour space; invalid for a device space.
QColorSpace qtSpaceOf(CGColorSpaceRef space) {
    const CFHolder<CGColorSpace> device(CGColorSpaceCreateDeviceRGB());
    const CFHolder<const CFData> deviceData(CGColorSpaceCopyICCData(device.get()));
    const CFHolder<const CFData> data(CGColorSpaceCopyICCData(space));
    if (!data) return {};
    const QByteArray icc(reinterpret_cast<const char*>(CFDataGetBytePtr(data.get())),
                         static_cast<qsizetype>(CFDataGetLength(data.get())));
    const QByteArray deviceICC(reinterpret_cast<const char*>(CFDataGetBytePtr(deviceData.get())),
                               static_cast<qsizetype>(CFDataGetLength(deviceData.get())));
    // The same bytes as device RGB's profile mean the components are already taken as sRGB, so an
    // invalid space tells toQColor to skip the transform.
    if (icc == deviceICC) return {};
    return QColorSpace::fromIccProfile(icc);
}

} // namespace

QColor toQColor(const std::shared_ptr<UIColor>& color) {
    if (!color) return {};
    const std::vector<double>& c = color->components();
    if (CGColorSpaceGetModel(color->colorSpace()) == kCGColorSpaceModelCMYK && c.size() == 5)
        return QColor::fromCmykF(
            static_cast<float>(clamped(c[0])), static_cast<float>(clamped(c[1])),
            static_cast<float>(clamped(c[2])), static_cast<float>(clamped(c[3])),
            static_cast<float>(clamped(c[4])));
    double red = 0, green = 0, blue = 0, alpha = 0;
    if (!color->getRed(red, green, blue, alpha)) return {};
    QColor result = toQColor(TRColor(red, green, blue, alpha));
    // Grey is left out: getRed has already spread it over red, green and blue, which a
    // one-component profile would not describe.
    if (CGColorSpaceGetModel(color->colorSpace()) == kCGColorSpaceModelRGB) {
        const QColorSpace space = qtSpaceOf(color->colorSpace());
        if (space.isValid())
            result = space.transformationToColorSpace(QColorSpace::SRgb).map(result).toRgb();
    }
    return result;
}

std::shared_ptr<UIColor> colorFromQColor(const QColor& color) {
    if (!color.isValid()) return nullptr;
    const TRColor c = trColorFromQColor(color);
    return UIColor::colorWithRed(c.red, c.green, c.blue, c.alpha);
}

QColor toQColor(const TRColor& color) {
    QColor result;
    // For example, 0.5 × 65535 = 32767.5 rounds away from zero to 32768, which reads back as about
    // 0.500008.
    result.setRgba64(
        QRgba64::fromRgba64(static_cast<quint16>(std::lround(clamped(color.red) * 65535.0)),
                            static_cast<quint16>(std::lround(clamped(color.green) * 65535.0)),
                            static_cast<quint16>(std::lround(clamped(color.blue) * 65535.0)),
                            static_cast<quint16>(std::lround(clamped(color.alpha) * 65535.0))));
    return result;
}

TRColor trColorFromQColor(const QColor& color) {
    if (!color.isValid()) return TRColor();
    // Read as floats because the 16-bit integers of rgba64() cannot hold components below 0 or
    // above 1.
    if (color.spec() == QColor::ExtendedRgb) {
        float red = 0, green = 0, blue = 0, alpha = 0;
        color.getRgbF(&red, &green, &blue, &alpha);
        return TRColor(static_cast<double>(red), static_cast<double>(green),
                       static_cast<double>(blue), static_cast<double>(alpha));
    }
    const QRgba64 rgba = color.rgba64();
    return TRColor(rgba.red() / 65535.0, rgba.green() / 65535.0, rgba.blue() / 65535.0,
                   rgba.alpha() / 65535.0);
}

} // namespace ZVQt
