/*
 * Carries pixels between QImage and the library's UIImage, in both directions by way of a CGImage.
 * Towards the library, the QImage's format picks one of three routes: grey, deeper than 8 bits, or
 * 8-bit RGBA, and each passes its samples, row stride and alpha kind to CGImageCreate with the
 * space spaceOf chooses. Towards Qt, the image is first turned upright, then its stored rows are
 * copied into a QImage whose format follows from whether it is grey and whether it is opaque.
 */
#include <ZVUIUtil/Qt/ZVQtImage.h>

#include <ZVUIUtil/Platform/CFData.h>
#include <ZVUIUtil/Platform/CFType.h>
#include <ZVUIUtil/Platform/CGImage.h>
#include <ZVUIUtil/Platform/UIImage.h>

#include <QColorSpace>

#include <cstring>
#include <vector>

namespace ZVQt {

namespace {

// libpng's png_set_scale_16: a 16-bit sample to 8 bits, rounded to nearest.
uint8_t scale16(quint16 value) {
    // The sum stays within 32 bits: 65535 × 255 + 32895 = 16744320, which shifts down to 255. At
    // the low end 128 gives 65535 >> 16 = 0 and 129 gives 65790 >> 16 = 1, so the step lies midway
    // between 0 and 257, the 16-bit form of 1.
    return static_cast<uint8_t>((value * 255u + 32895u) >> 16);
}

// Picks the formats whose reduction to 8 bits is done by scale16 rather than by Qt's own
// conversion. Grayscale16 is not listed because imageFromQImage sends grey formats to greyImage
// before it asks; a format not listed takes the 8-bit route.
bool isDeeperThan8Bits(QImage::Format format) {
    switch (format) {
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
        return true;
    default:
        return false;
    }
}

// The space of the image's colour profile when it has `components` colour components, else the
// device space of that many, as the PNG decoder chooses.
CFHolder<CGColorSpace> spaceOf(const QImage& image, size_t components) {
    if (image.colorSpace().isValid()) {
        const QByteArray icc = image.colorSpace().iccProfile();
        CFHolder<const CFData> data(
            CFDataCreate(reinterpret_cast<const uint8_t*>(icc.constData()), icc.size()));
        CFHolder<CGColorSpace> space(CGColorSpaceCreateWithICCProfile(data.get()));
        // The count must match the samples that follow: a three-component profile on a grey image
        // is dropped here and the image gets device grey instead.
        if (space && CGColorSpaceGetNumberOfComponents(space.get()) == components) return space;
    }
    return CFHolder<CGColorSpace>(components == 1 ? CGColorSpaceCreateDeviceGray()
                                                  : CGColorSpaceCreateDeviceRGB());
}

std::shared_ptr<UIImage> imageOf(CGImageRef created) {
    CFHolder<CGImage> image(created);
    return UIImage::imageWithCGImage(image.get());
}

// Straight 8-bit samples of a 16-bit image (`channels` of 16 bits a pixel), rows packed.
std::vector<uint8_t> scaledSamples(const QImage& image, size_t channels) {
    const size_t width = static_cast<size_t>(image.width());
    std::vector<uint8_t> samples(width * channels * static_cast<size_t>(image.height()));
    uint8_t* out = samples.data();
    // Going through constScanLine skips the padding at the end of each row. A Grayscale16 row 3
    // pixels wide holds 6 bytes of samples in 8 bytes of storage and becomes 3 bytes of output, so
    // callers pass width × channels as the stride.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint16*>(image.constScanLine(y));
        for (size_t i = 0; i < width * channels; ++i)
            *out++ = scale16(row[i]);
    }
    return samples;
}

std::shared_ptr<UIImage> greyImage(const QImage& image) {
    const CFHolder<CGColorSpace> space = spaceOf(image, 1);
    const size_t width = static_cast<size_t>(image.width());
    if (image.format() == QImage::Format_Grayscale16) {
        const std::vector<uint8_t> samples = scaledSamples(image, 1);
        return imageOf(CGImageCreate(width, static_cast<size_t>(image.height()), 8, 8, width,
                                     space.get(), kCGImageAlphaNone, samples.data()));
    }
    // Grayscale8 samples are used where they lie, so the stride is the QImage's own, which pads
    // rows to 4 bytes: a width of 5 has a stride of 8.
    return imageOf(CGImageCreate(width, static_cast<size_t>(image.height()), 8, 8,
                                 static_cast<size_t>(image.bytesPerLine()), space.get(),
                                 kCGImageAlphaNone, image.constBits()));
}

} // namespace

std::shared_ptr<UIImage> imageFromQImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    const QImage::Format format = image.format();
    if (format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16)
        return greyImage(image);
    const CFHolder<CGColorSpace> space = spaceOf(image, 3);
    const size_t width = static_cast<size_t>(image.width());
    const size_t height = static_cast<size_t>(image.height());
    const bool alpha = image.hasAlphaChannel();
    if (isDeeperThan8Bits(format)) {
        // A premultiplied deep format becomes straight here, so scale16 works on straight samples
        // and the result is marked kCGImageAlphaLast, not premultiplied. Without an alpha channel
        // the fourth sample is only filler, which kCGImageAlphaNoneSkipLast says.
        const QImage deep =
            image.convertToFormat(alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
        const std::vector<uint8_t> samples = scaledSamples(deep, 4);
        return imageOf(CGImageCreate(width, height, 8, 32, width * 4, space.get(),
                                     alpha ? kCGImageAlphaLast : kCGImageAlphaNoneSkipLast,
                                     samples.data()));
    }
    // These two need only their bytes put in RGBA order. Taking them through straight alpha would
    // divide and multiply again, and the rounding could change the colours of translucent pixels.
    const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied ||
                               format == QImage::Format_RGBA8888_Premultiplied;
    const QImage::Format target = premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                  : alpha       ? QImage::Format_RGBA8888
                                                : QImage::Format_RGBX8888;
    const QImage converted = image.convertToFormat(target);
    const CGBitmapInfo info = premultiplied ? kCGImageAlphaPremultipliedLast
                              : alpha       ? kCGImageAlphaLast
                                            : kCGImageAlphaNoneSkipLast;
    // The stride must be that of `converted`: an RGB888 source has 3 bytes a pixel where the
    // converted rows have 4.
    return imageOf(CGImageCreate(width, height, 8, 32,
                                 static_cast<size_t>(converted.bytesPerLine()), space.get(), info,
                                 converted.constBits()));
}

QImage toQImage(const std::shared_ptr<UIImage>& image) {
    if (!image || !image->CGImage()) return {};
    // QImage has no orientation of its own, so the turn has to be made in the pixels. Width,
    // height and stride are read from the upright copy because a quarter turn swaps the sides.
    CFHolder<CGImage> upright(ZVImageCreateUpright(
        image->CGImage(), UIImageOrientationToEXIF(image->imageOrientation())));
    CGImageRef cg = upright.get();
    const int width = static_cast<int>(CGImageGetWidth(cg));
    const int height = static_cast<int>(CGImageGetHeight(cg));
    const bool opaque = CGImageGetAlphaInfo(cg) == kCGImageAlphaNoneSkipLast;
    const bool grey =
        CGColorSpaceGetModel(CGImageGetColorSpace(cg)) == kCGColorSpaceModelMonochrome;
    const uint8_t* pixels = ZVImageGetPixels(cg);
    const size_t rowBytes = CGImageGetBytesPerRow(cg);
    QImage result;
    // Grey pixels are stored as two bytes, grey then alpha, hence the step of 2. An opaque image
    // keeps only the first; otherwise the pair (64, 128) becomes 64, 64, 64, 128, already
    // premultiplied. This branch returns before the profile is attached, so a grey result has no
    // colour space.
    if (grey) {
        result = QImage(width, height,
                        opaque ? QImage::Format_Grayscale8 : QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = pixels + static_cast<size_t>(y) * rowBytes;
            uchar* out = result.scanLine(y);
            for (int x = 0; x < width; ++x, in += 2) {
                if (opaque) {
                    *out++ = in[0];
                } else {
                    out[0] = out[1] = out[2] = in[0];
                    out[3] = in[1];
                    out += 4;
                }
            }
        }
        return result;
    }
    result = QImage(width, height,
                    opaque ? QImage::Format_RGBX8888 : QImage::Format_RGBA8888_Premultiplied);
    // Both sides hold 4 bytes a pixel in RGBA order, but their strides can differ, so rows are
    // copied one at a time.
    for (int y = 0; y < height; ++y)
        std::memcpy(result.scanLine(y), pixels + static_cast<size_t>(y) * rowBytes,
                    static_cast<size_t>(width) * 4);
    CFHolder<const CFData> icc(CGColorSpaceCopyICCData(CGImageGetColorSpace(cg)));
    // Setting the colour space only labels the image; the bytes copied above are not converted.
    if (icc)
        result.setColorSpace(QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(CFDataGetBytePtr(icc.get())),
                       static_cast<qsizetype>(CFDataGetLength(icc.get())))));
    return result;
}

} // namespace ZVQt
