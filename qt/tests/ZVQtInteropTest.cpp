/*
 * Checks the conversions between Qt's image, colour, font and text types and the framework's own.
 * Images are compared by analysis: a QImage converted directly must give the same JSON record as
 * the PNG written from it, across pixel formats and colour spaces. Narrower tests then pin single
 * bytes, rounding, clamping, orientation and the ICC profile. Colours and fonts are sent across
 * and back, and an attributed string is turned into a QTextDocument and inspected fragment by
 * fragment.
 */
#include <ZVUIService/ImageAnalysis.h>
#include <ZVUIService/InMemoryAnalysis.h>
#include <ZVUIService/Report.h>
#include <ZVUIUtil/Additions/NSAttributedStringAdditions.h>
#include <ZVUIUtil/Additions/UIFontAdditions.h>
#include <ZVUIUtil/Platform/CFData.h>
#include <ZVUIUtil/Platform/CFType.h>
#include <ZVUIUtil/Platform/NSAttributedString.h>
#include <ZVUIUtil/Platform/UIColor.h>
#include <ZVUIUtil/Platform/UIFont.h>
#include <ZVUIUtil/Platform/UIImage.h>
#include <ZVUIUtil/Qt/ZVQt.h>

#include <QBuffer>
#include <QColorSpace>
#include <QMetaEnum>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QtTest>

namespace {

// Artwork with a known share of colours and a soft edge: a gradient ground, two blocks and a
// translucent band, in 16 bits a component so that the deeper formats hold detail below 8 bits.
QImage artwork() {
    QImage image(40, 30, QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The sums stay within 16 bits over the whole image: at x = 39, y = 29 red is 8192 +
            // 43329 + 493 = 52014, and blue falls no lower than 41120 - 11349 = 29771.
            quint16 r = static_cast<quint16>(0x2000 + x * 0x0457 + y * 0x0011);
            quint16 g = static_cast<quint16>(0x6000 + y * 0x0321);
            quint16 b = static_cast<quint16>(0xA0A0 - x * 0x0123);
            quint16 a = 0xFFFF;
            if (x >= 4 && x < 16 && y >= 6 && y < 20) r = 0xF0F7, g = 0x3A81, b = 0x1C3F;
            if (x >= 24 && x < 34 && y >= 10 && y < 26) r = 0x0F0F, g = 0x1E1E, b = 0x2D2D;
            // Alpha runs from 0x8000 at the left to 0xA727 at x = 39, in the last four rows only;
            // both blocks end above them.
            if (y >= 26) a = static_cast<quint16>(0x8000 + x * 0x0101);
            image.setPixelColor(x, y, QColor(QRgba64::fromRgba64(r, g, b, a)));
        }
    return image;
}

// A format that is not listed counts as 8 bits or fewer, so a new deep format must be added here,
// or pngOf passes it to Qt's PNG writer unconverted.
bool deeperThan8Bits(QImage::Format format) {
    switch (format) {
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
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

// The PNG Qt writes of the image's pixels: of the image itself, or for a format of more than 8
// bits of the same pixels in 16 bits (Qt would write those in 8).
QByteArray pngOf(const QImage& image) {
    QImage pixels = image;
    // Grayscale16 is left alone because Qt's writer already stores it as 16-bit grey.
    if (image.format() != QImage::Format_Grayscale16 && deeperThan8Bits(image.format())) {
        pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA64
                                                               : QImage::Format_RGBX64);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!pixels.save(&buffer, "PNG")) qFatal("Qt cannot write the PNG");
    return bytes;
}

// Takes the encoded route, in which the PNG has to be decoded first. The label and the report
// arguments must equal those in recordOfImage, because the two JSON texts are compared whole.
std::string recordOfPNG(const QByteArray& png) {
    const zvui::ImageReport report =
        zvui::analyzeImageData(reinterpret_cast<const uint8_t*>(png.constData()),
                               static_cast<size_t>(png.size()), "artwork", {});
    return zvui::reportToJsonText(report, 4.5, -1);
}

std::string recordOfImage(const std::shared_ptr<UIImage>& image) {
    zvui::ImageReport report;
    report.file = "artwork";
    zvui::analyzeDecodedImage(image, {}, report);
    return zvui::reportToJsonText(report, 4.5, -1);
}

} // namespace

class ZVQtInteropTest : public QObject {
    Q_OBJECT
private slots:
    void imageGivesThePNGsRecord_data();
    void imageGivesThePNGsRecord();
    void colourSpaceIsCarried();
    void deepFormatsReduceAsLibpng();
    void toQImageGivesTheStoredPixels();
    void trColorsRoundTrip_data();
    void trColorsRoundTrip();
    void qColorsRoundTrip_data();
    void qColorsRoundTrip();
    void uiColorsBecomeSRGB();
    void fontHasTheRealMetrics_data();
    void fontHasTheRealMetrics();
    void attributedStringBecomesDocument();
};

void ZVQtInteropTest::imageGivesThePNGsRecord_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QColorSpace>("space");
    const QMetaEnum formats = QMetaEnum::fromType<QImage::Format>();
    const std::pair<const char*, QColorSpace> spaces[] = {
        {"none", QColorSpace()},
        {"Display P3", QColorSpace(QColorSpace::DisplayP3)},
        {"gamma 1.8", QColorSpace(QColorSpace::Primaries::SRgb, 1.8f)},
        {"linear sRGB", QColorSpace(QColorSpace::SRgbLinear)},
    };
    // Starting at Format_Mono leaves out Format_Invalid, and NImageFormats is a count, not a
    // format. Formats added by a newer Qt join the test by themselves.
    for (int format = QImage::Format_Mono; format < QImage::NImageFormats; ++format)
        for (const auto& [name, space] : spaces)
            QTest::addRow("%s, %s", formats.valueToKey(format), name) << format << space;
}

void ZVQtInteropTest::imageGivesThePNGsRecord() {
    QFETCH(int, format);
    QFETCH(QColorSpace, space);
    QImage image = artwork().convertToFormat(static_cast<QImage::Format>(format));
    // Setting the space labels the pixels without converting them, so the rows of one format
    // differ only in how the same numbers are to be read.
    image.setColorSpace(space);
    QCOMPARE(image.format(), static_cast<QImage::Format>(format));
    const auto converted = ZVQt::imageFromQImage(image);
    QVERIFY(converted);
    QCOMPARE(converted->size().width, 40.0);
    QCOMPARE(converted->size().height, 30.0);
    QCOMPARE(recordOfImage(converted), recordOfPNG(pngOf(image)));
}

void ZVQtInteropTest::colourSpaceIsCarried() {
    QImage plain = artwork().convertToFormat(QImage::Format_RGB32);
    QImage p3 = plain;
    p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const auto image = ZVQt::imageFromQImage(p3);
    // The image keeps ownership of the colour space that the Get call returns, while the copied
    // ICC data belongs to the caller, so only the data goes into a holder.
    CFHolder<const CFData> icc(CGColorSpaceCopyICCData(CGImageGetColorSpace(image->CGImage())));
    const QByteArray expected = p3.colorSpace().iccProfile();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(CFDataGetBytePtr(icc.get())),
                        static_cast<qsizetype>(CFDataGetLength(icc.get()))),
             expected);
    // The profile changes the colours: without it the record differs.
    QVERIFY(recordOfImage(image) != recordOfImage(ZVQt::imageFromQImage(plain)));
}

void ZVQtInteropTest::deepFormatsReduceAsLibpng() {
    // 16-bit samples to 8 bits as libpng's png_set_scale_16 rounds: (v * 255 + 32895) >> 16.
    const struct {
        // For example 0x807F is 32895, and (32895 * 255 + 32895) >> 16 = 8421120 >> 16 = 128, or
        // 0x80. 0x00FF gives 97920 >> 16 = 1, where keeping just the high byte would give 0.
        QImage::Format format;
        QColor color;
        // In the half-transparent case green is 0x4000 * 0x8000 / 0xFFFF, about 0x2000, which
        // reduces to 0x20.
        std::array<uint8_t, 4> bytes; // stored, premultiplied
    } cases[] = {
        {QImage::Format_RGBX64,
         QColor(QRgba64::fromRgba64(0x807F, 0x8080, 0x00FF, 0xFFFF)),
         {0x80, 0x80, 0x01, 0xFF}},
        {QImage::Format_Grayscale16,
         QColor(QRgba64::fromRgba64(0x017F, 0x017F, 0x017F, 0xFFFF)),
         {0x01, 0x01, 0x01, 0xFF}},
        // Floating point beyond 0..1 is clamped.
        {QImage::Format_RGBA32FPx4,
         QColor::fromRgbF(1.5f, -0.25f, 0.5f, 1.0f),
         {0xFF, 0x00, 0x80, 0xFF}},
        {QImage::Format_RGBA64,
         QColor(QRgba64::fromRgba64(0xFFFF, 0x4000, 0x0000, 0x8000)),
         {0x80, 0x20, 0x00, 0x80}},
    };
    for (const auto& c : cases) {
        QImage image(1, 1, c.format);
        image.setPixelColor(0, 0, c.color);
        // With a single pixel its four bytes open the buffer, and the explicit format fixes their
        // order as red, green, blue, alpha.
        const QImage back = ZVQt::toQImage(ZVQt::imageFromQImage(image))
                                .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        const uchar* p = back.constBits();
        QCOMPARE((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), c.bytes);
    }
}

void ZVQtInteropTest::toQImageGivesTheStoredPixels() {
    const QImage image = artwork().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage back = ZVQt::toQImage(ZVQt::imageFromQImage(image));
    QCOMPARE(back.format(), QImage::Format_RGBA8888_Premultiplied);
    QCOMPARE(back.size(), image.size());
    // 160 is 40 pixels of 4 bytes. Comparing row by row leaves out any padding at the end of a
    // scan line.
    for (int y = 0; y < image.height(); ++y)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(back.constScanLine(y)), 160),
                 QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)), 160));
    // An orientation turns the pixels upright: a 2 x 1 image shown rotated 90° clockwise.
    QImage pair(2, 1, QImage::Format_RGBX8888);
    pair.setPixelColor(0, 0, Qt::red);
    pair.setPixelColor(1, 0, Qt::blue);
    const auto stored = ZVQt::imageFromQImage(pair);
    const auto turned = UIImage::imageWithCGImage(stored->CGImage(), 1, UIImageOrientationRight);
    const QImage upright = ZVQt::toQImage(turned);
    // A clockwise turn brings the left end to the top, so red must lie above blue; a turn the
    // other way would swap them.
    QCOMPARE(upright.size(), QSize(1, 2));
    QCOMPARE(upright.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(upright.pixelColor(0, 1), QColor(Qt::blue));
    QVERIFY(ZVQt::toQImage(nullptr).isNull());
    QVERIFY(!ZVQt::imageFromQImage(QImage()));
}

void ZVQtInteropTest::trColorsRoundTrip_data() {
    QTest::addColumn<TRColor>("color");
    QTest::addColumn<TRColor>("back");
    QTest::addRow("opaque black") << TRColor() << TRColor();
    QTest::addRow("multiples of 1/65535")
        << TRColor(1.0 / 65535, 32768.0 / 65535, 1.0, 65534.0 / 65535)
        << TRColor(1.0 / 65535, 32768.0 / 65535, 1.0, 65534.0 / 65535);
    // QColor holds 16 bits a component, so a value moves to the nearest step: 0.1 * 65535 = 6553.5
    // becomes 6554 and 0.3 gives 19660.5, which becomes 19661, while 0.2 is exactly 13107.
    QTest::addRow("to the nearest 1/65535")
        << TRColor(0.1, 0.2, 0.3, 0.4)
        << TRColor(6554.0 / 65535, 13107.0 / 65535, 19661.0 / 65535, 26214.0 / 65535);
    QTest::addRow("clamped") << TRColor(1.2, -0.1, 0.5, 2.0)
                             << TRColor(1.0, 0.0, 32768.0 / 65535, 1.0);
}

void ZVQtInteropTest::trColorsRoundTrip() {
    QFETCH(TRColor, color);
    QFETCH(TRColor, back);
    const QColor qt = ZVQt::toQColor(color);
    QCOMPARE(qt.spec(), QColor::Rgb);
    const TRColor result = ZVQt::trColorFromQColor(qt);
    QCOMPARE(result.red, back.red);
    QCOMPARE(result.green, back.green);
    QCOMPARE(result.blue, back.blue);
    QCOMPARE(result.alpha, back.alpha);
    // The route through UIColor must land on the same steps as the one through TRColor.
    const auto ui = ZVQt::colorFromQColor(qt);
    QCOMPARE(ui->components(), (std::vector<double>{back.red, back.green, back.blue, back.alpha}));
    QCOMPARE(ZVQt::toQColor(ui), qt);
}

void ZVQtInteropTest::qColorsRoundTrip_data() {
    QTest::addColumn<QColor>("color");
    QTest::addRow("named") << QColor(Qt::darkCyan);
    // Values this close to 0 and 65535 would not survive a detour through 8 bits.
    QTest::addRow("16 bits") << QColor(QRgba64::fromRgba64(1, 2, 65533, 40000));
    QTest::addRow("HSV") << QColor::fromHsvF(0.3f, 0.7f, 0.9f, 0.5f);
    QTest::addRow("CMYK") << QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f);
}

void ZVQtInteropTest::qColorsRoundTrip() {
    QFETCH(QColor, color);
    // The comparison uses rgba64 because QColor's equality also compares the spec: an HSV or CMYK
    // colour comes back as RGB and would count as different even with the same components.
    QCOMPARE(ZVQt::toQColor(ZVQt::trColorFromQColor(color)).rgba64(), color.rgba64());
    QCOMPARE(ZVQt::toQColor(ZVQt::colorFromQColor(color)).rgba64(), color.rgba64());
}

void ZVQtInteropTest::uiColorsBecomeSRGB() {
    QCOMPARE(ZVQt::toQColor(UIColor::darkGrayColor()),
             ZVQt::toQColor(TRColor(1.0 / 3, 1.0 / 3, 1.0 / 3)));
    QVERIFY(!ZVQt::toQColor(std::shared_ptr<UIColor>()).isValid());
    QVERIFY(!ZVQt::colorFromQColor(QColor()));
    // A Display P3 red lies outside sRGB: matched, its red above what sRGB's full red gives
    // in P3 terms, it becomes sRGB's clipped full red; a P3 grey stays grey.
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    CFHolder<const CFData> data(
        CFDataCreate(reinterpret_cast<const uint8_t*>(icc.constData()), icc.size()));
    CFHolder<CGColorSpace> p3(CGColorSpaceCreateWithICCProfile(data.get()));
    const QColor red =
        ZVQt::toQColor(std::make_shared<UIColor>(p3.get(), std::vector<double>{1, 0, 0, 1}));
    // In linear sRGB, P3's full red is about (1.22, -0.04, -0.02), so red clips down to 65535 and
    // green clips up to 0.
    QCOMPARE(red.rgba64().red(), 65535);
    QCOMPARE(red.rgba64().green(), 0);
    const QColor grey =
        ZVQt::toQColor(std::make_shared<UIColor>(p3.get(), std::vector<double>{0.5, 0.5, 0.5, 1}));
    // The two spaces share a white point and a transfer curve, so equal components keep their
    // value. The tolerance is about half an 8-bit step.
    QVERIFY(std::abs(grey.redF() - 0.5f) < 0.002f && std::abs(grey.blueF() - 0.5f) < 0.002f);
}

void ZVQtInteropTest::fontHasTheRealMetrics_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<double>("emSize");
    // The dpi is read at run time so that the expected sizes follow the platform: at 96 dpi, 12 pt
    // is 12 * 96 / 72 = 16 pixels.
    const double dpi = QFontMetricsF(QFont()).fontDpi();
    for (const double points : {9.0, 12.0, 17.5}) {
        QFont font("DejaVu Sans");
        font.setPointSizeF(points);
        QTest::addRow("%g pt", points) << font << points * dpi / 72.0;
    }
    QFont pixels("DejaVu Sans");
    pixels.setPixelSize(40);
    QTest::addRow("40 px") << pixels << 40.0;
}

void ZVQtInteropTest::fontHasTheRealMetrics() {
    QFETCH(QFont, font);
    QFETCH(double, emSize);
    // QFontInfo names the font actually found. If DejaVu Sans is not installed, the test stops
    // here instead of comparing the metrics of a substitute.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    const QFontMetricsF metrics(font);
    const auto converted = ZVQt::fontFromQFont(font);
    QCOMPARE(converted->fontName(), std::string("DejaVu Sans"));
    QCOMPARE(converted->pointSize(), emSize);
    QCOMPARE(converted->ascender(), metrics.ascent());
    QCOMPARE(converted->capHeight(), metrics.capHeight());
    // Qt counts the descent as a positive distance, while the converted font's descender is
    // negative below the baseline; the distance to the bottom checked further down is positive
    // again.
    QCOMPARE(converted->descender(), -metrics.descent());
    // Not the model's made-up proportions.
    QVERIFY(converted->capHeight() != 0.7 * emSize);
    QCOMPARE(ZVUIAdditions::zv_distanceFromCapHeightToAscent(converted),
             metrics.ascent() - metrics.capHeight());
    QCOMPARE(ZVUIAdditions::zv_distanceFromFirstBaselineToTop(converted), metrics.ascent());
    QCOMPARE(ZVUIAdditions::zv_distanceFromLastBaselineToBottom(converted), metrics.descent());
    // And back: the same family at the same size.
    const QFont back = ZVQt::toQFont(converted);
    QCOMPARE(QFontInfo(back).family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(QFontMetricsF(back).ascent(), metrics.ascent());
}

void ZVQtInteropTest::attributedStringBecomesDocument() {
    QFont qtFont("DejaVu Sans");
    qtFont.setPixelSize(30);
    const auto font = ZVQt::fontFromQFont(qtFont);
    const auto red = UIColor::colorWithRed(1, 0, 0, 1);
    auto text = NSMutableAttributedString::make();
    text->appendAttributedString(ZVUIAdditions::zv_attributedStringWithFont("Title ", font, red));
    QImage icon(3, 2, QImage::Format_RGBX8888);
    icon.fill(Qt::green);
    ZVUIAdditions::zv_appendImage(text, ZVQt::imageFromQImage(icon));
    ZVUIAdditions::zv_appendString(text, " plain");

    std::unique_ptr<QTextDocument> document(ZVQt::toQTextDocument(text));
    // The image takes up one character in the text, U+FFFC, the object replacement character.
    QCOMPARE(document->toPlainText(), QStringLiteral("Title \uFFFC plain"));
    std::vector<QTextFragment> fragments;
    // Walks the first block only, which holds the whole text because there is no line break in it.
    // A fragment is a run of one format, hence three.
    for (auto it = document->begin().begin(); !it.atEnd(); ++it)
        fragments.push_back(it.fragment());
    QCOMPARE(fragments.size(), size_t{3});
    QCOMPARE(fragments[0].text(), QStringLiteral("Title "));
    QCOMPARE(fragments[0].charFormat().font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(QFontInfo(fragments[0].charFormat().font()).pixelSize(), 30);
    QCOMPARE(fragments[0].charFormat().foreground().color(), QColor(Qt::red));
    QVERIFY(fragments[1].charFormat().isImageFormat());
    // The image format holds only a name; the pixels are a resource of the document, looked up
    // with that name as the URL.
    const QTextImageFormat image = fragments[1].charFormat().toImageFormat();
    const QImage resource =
        document->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
    QCOMPARE(resource.size(), QSize(3, 2));
    QCOMPARE(resource.pixelColor(1, 1), QColor(Qt::green));
    QCOMPARE(fragments[2].text(), QStringLiteral(" plain"));
    // Text without a colour must leave the brush unset, not set it to black, so that the view's
    // own text colour applies.
    QVERIFY(!fragments[2].charFormat().hasProperty(QTextFormat::ForegroundBrush));
}

// Fonts need a running GUI application, which QTEST_MAIN creates before the slots run.
QTEST_MAIN(ZVQtInteropTest)
#include "ZVQtInteropTest.moc"
