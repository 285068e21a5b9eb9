/*
 * Turns a source into a report off the GUI thread and answers property reads from the last report
 * kept. setSource numbers the new source and hands copies of it to AnalysisInbox; analyze picks
 * the route by kind (image, local path, resource bytes), and finish stores the report and signals
 * the change. An empty image or an unreadable resource comes back as a report too, with its
 * reason. The object's fields are touched on the GUI thread alone, so they need no lock.
 */
#include "ImageColors.h"

#include "AnalysisInbox.h"

#include <ZVUIService/AccessibleColors.h>
#include <ZVUIService/ImageAnalysis.h>
#include <ZVUIService/Runner.h>
#include <ZVUIService/Source.h>
#include <ZVUIUtil/Qt/ZVQtColor.h>
#include <ZVUIUtil/Qt/ZVQtImage.h>

#include <QFile>
#include <QImage>
#include <QUrl>
#include <QtQml/qqmlcontext.h>
#include <QtQml/qqmlengine.h>

namespace {

// The report for one source, made on a worker thread from copies of what it needs.
zvui::ImageReport analyze(const QVariant& source, const QUrl& url) {
    const zvui::AnalysisOptions options;
    if (source.metaType() == QMetaType::fromType<QImage>()) {
        const QImage image = source.value<QImage>();
        return zvui::analyzeOne("image", [&] {
            zvui::ImageReport report;
            report.file = "image";
            auto converted = ZVQt::imageFromQImage(image);
            if (!converted) {
                report.status = zvui::ReportStatus::failedAfterDecoding;
                report.error = "the image is empty";
                return report;
            }
            zvui::analyzeDecodedImage(converted, options, report);
            return report;
        });
    }
    if (url.isLocalFile()) {
        const std::string path = url.toLocalFile().toStdString();
        return zvui::analyzeOne(path, [&] {
            zvui::SourceView view;
            view.name = path;
            return zvui::analyzeSource(view, options);
        });
    }
    const std::string name = url.toString().toStdString();
    return zvui::analyzeOne(name, [&] {
        // QFile knows resources by a colon path: "qrc:/a/b.png" becomes ":/a/b.png". Other schemes
        // leave the string empty, which is reported below without trying to open anything.
        const QString resource =
            url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : QString();
        QFile file(resource);
        if (resource.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            zvui::ImageReport report;
            report.file = name;
            report.status = zvui::ReportStatus::cannotReadFile;
            report.error = resource.isEmpty() ? "not a local file or a qrc resource"
                                              : file.errorString().toStdString();
            return report;
        }
        // view.bytes points into this array, so it has to live until analyzeSource returns.
        const QByteArray bytes = file.readAll();
        zvui::SourceView view;
        view.kind = zvui::SourceView::Kind::data;
        view.name = name;
        view.bytes = reinterpret_cast<const uint8_t*>(bytes.constData());
        view.size = static_cast<size_t>(bytes.size());
        return zvui::analyzeSource(view, options);
    });
}

} // namespace

ImageColors::ImageColors(QObject* parent) : QObject(parent) {}

void ImageColors::setSource(const QVariant& source) {
    if (source == source_) return;
    source_ = source;
    emit sourceChanged();
    // Counted even when the source is cleared below: an analysis still running for source 1 then
    // meets generation_ 2 in finish and is dropped.
    const uint64_t generation = ++generation_;
    QUrl url;
    if (source.metaType() != QMetaType::fromType<QImage>()) {
        url = source.toUrl();
        // A relative URL is resolved against the QML document that made the element; an object
        // without a QML context keeps the URL as given.
        if (const QQmlContext* context = qmlContext(this)) url = context->resolvedUrl(url);
    }
    // An image has no URL, so an empty URL means "no source" only for the other types. A null
    // QImage is still a valid QVariant and goes on to Error, not to Null.
    if (!source.isValid() ||
        (url.isEmpty() && source.metaType() != QMetaType::fromType<QImage>())) {
        report_ = {};
        hasResult_ = false;
        status_ = Null;
        emit colorsChanged();
        emit accessibleColorsChanged();
        emit statusChanged();
        return;
    }
    // report_ and hasResult_ stay as they are, so the previous colours and record can be read
    // until finish replaces them.
    status_ = Loading;
    emit statusChanged();
    AnalysisInbox::run(
        [source, url] { return analyze(source, url); }, this,
        [this, generation](zvui::ImageReport report) { finish(generation, std::move(report)); });
}

void ImageColors::finish(uint64_t generation, zvui::ImageReport report) {
    if (generation != generation_) return;
    // All three fields are set before the first signal, so a handler of one signal sees the
    // others' new values too. A failed report also counts as a result, which lets record give its
    // error.
    report_ = std::move(report);
    hasResult_ = true;
    status_ = report_.ok() ? Ready : Error;
    emit colorsChanged();
    emit accessibleColorsChanged();
    emit statusChanged();
}

QString ImageColors::errorString() const {
    return status_ == Error ? QString::fromStdString(report_.error) : QString();
}

QColor ImageColors::color(size_t field) const {
    // The getters in the header pass 0 to 8, so they depend on the order of
    // kAnalyzedImageColorFields.
    return ZVQt::toQColor(report_.colors.*kAnalyzedImageColorFields[field].color);
}

QVariantList ImageColors::dominantColors() const {
    QVariantList list;
    const std::vector<double> shares = zvui::dominantShares(report_);
    for (size_t i = 0; i < shares.size(); ++i)
        list.append(
            QVariantMap{{QStringLiteral("color"), ZVQt::toQColor(report_.dominantColors[i].color)},
                        {QStringLiteral("share"), shares[i]}});
    return list;
}

void ImageColors::setMinContrast(double minContrast) {
    if (minContrast == minContrast_) return;
    minContrast_ = minContrast;
    emit minContrastChanged();
    // No new analysis is needed: accessibleColors and record apply the new value to the stored
    // report when they are read.
    emit accessibleColorsChanged();
}

QVariantMap ImageColors::accessibleColors() const {
    QVariantMap colors;
    if (minContrast_ <= 0 || !hasResult_ || !report_.ok()) return colors;
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields)
        if (zvui::isTextColor(field.color))
            colors.insert(
                QString::fromUtf8(field.name.data(), static_cast<qsizetype>(field.name.size())),
                ZVQt::toQColor(zvui::accessibleTextColor(
                    report_.colors.*field.color, report_.colors.backgroundColor, minContrast_)));
    return colors;
}

QString ImageColors::record() const {
    if (!hasResult_) return {};
    return QString::fromStdString(zvui::reportToJsonText(report_, minContrast_, -1));
}
