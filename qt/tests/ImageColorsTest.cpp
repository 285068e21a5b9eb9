/*
 * Checks the ImageColors QML element against the command-line tool, run as a separate process on
 * the same file. Each test makes a fresh element through the shared engine, sets its source, lets
 * the event loop run until a result is in, and compares properties with the tool's JSON. Where the
 * tool has no counterpart, as for a remote URL or an image in memory, the expected values are
 * written out or adjusted. The element is reached by property name alone, so its status values
 * appear as numbers: 0 Null, 1 Loading, 2 Ready, 3 Error.
 */
#include <ZVUIUtil/Qt/ZVQtColor.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// The field names of the record's nine colours, in its order.
const char* const kColorFields[] = {"backgroundColor",
                                    "textPrimaryColor",
                                    "textSecondaryColor",
                                    "textPrimaryAlternateColor",
                                    "textSecondaryAlternateColor",
                                    "textPrimaryShadowColor",
                                    "textSecondaryShadowColor",
                                    "textPrimaryAlternateShadowColor",
                                    "textSecondaryAlternateShadowColor"};

// The tool's JSON line for one path, with the extra arguments.
QByteArray toolRecord(const QString& path, const QStringList& extra = {}) {
    QProcess tool;
    tool.start(QStringLiteral(ZVUI_TOOL),
               QStringList{"analyze", path, "--format", "jsonl", "-q"} + extra);
    // qFatal ends the whole run, because QVERIFY returns without a value and cannot be used in a
    // function that returns one. The exit code is not looked at, so a record of a failure is
    // returned like any other.
    if (!tool.waitForFinished(60000)) qFatal("the tool did not finish");
    // Trimming drops the line's end, which the element's record does not have, so the two can be
    // compared byte for byte.
    return tool.readAllStandardOutput().trimmed();
}

// The expected colours pass through TRColor and toQColor like the element's own, so both sides are
// rounded in the same way.
TRColor colorOf(const QJsonObject& json) {
    return TRColor(json["red"].toDouble(), json["green"].toDouble(), json["blue"].toDouble(),
                   json["alpha"].toDouble());
}

} // namespace

class ImageColorsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readyWithTheToolsRecord_data();
    void readyWithTheToolsRecord();
    void errorWithTheToolsReason_data();
    void errorWithTheToolsReason();
    void errorForSourcesNoFileHolds_data();
    void errorForSourcesNoFileHolds();
    void newSourceMidAnalysisWins();
    void imageSourceGivesTheFilesColours();
    void minContrastGivesAccessibleColours();
    void nullWithoutSource();

private:
    std::unique_ptr<QObject> make();
    static void waitForResult(QObject* colors);

    QQmlEngine engine_;
};

void ImageColorsTest::initTestCase() {
    // A skip in initTestCase skips all the tests of the class, not this function alone.
    if (QStringLiteral(ZVUI_TOOL).isEmpty()) QSKIP("the build has no zvui tool");
}

std::unique_ptr<QObject> ImageColorsTest::make() {
    QQmlComponent component(&engine_);
    // The text has no base URL to resolve against, so the tests set absolute URLs as sources. The
    // caller owns the object made, and it has to go before engine_ does.
    component.setData("import ZVUIUtil\nImageColors {}", QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (!object) qFatal("%s", qPrintable(component.errorString()));
    return object;
}

void ImageColorsTest::waitForResult(QObject* colors) {
    // Both Ready and Error end the wait. A timeout returns from this helper only and the calling
    // test carries on, so a test that needs one outcome compares the status next.
    QTRY_VERIFY_WITH_TIMEOUT(colors->property("status").toInt() >= 2, 60000);
}

void ImageColorsTest::readyWithTheToolsRecord_data() {
    QTest::addColumn<QString>("path");
    // One row per sample, named after its file, so a failure names the image and a new sample is
    // covered without a change here.
    for (const QFileInfo& file :
         QDir(ZVUI_SAMPLES_DIR).entryInfoList({"*.png", "*.jpg", "*.webp"}, QDir::Files))
        QTest::newRow(qPrintable(file.fileName())) << file.absoluteFilePath();
}

void ImageColorsTest::readyWithTheToolsRecord() {
    QFETCH(QString, path);
    auto colors = make();
    // The spy is attached before the source is set, or it would miss the change to Loading.
    QSignalSpy statuses(colors.get(), SIGNAL(statusChanged()));
    colors->setProperty("source", QUrl::fromLocalFile(path));
    // Certain even for a tiny image: the result arrives through a queued call, and the event loop
    // has not run since the source was set.
    QCOMPARE(colors->property("status").toInt(), 1); // Loading
    waitForResult(colors.get());
    QCOMPARE(colors->property("status").toInt(), 2); // Ready
    QCOMPARE(colors->property("errorString").toString(), QString());
    const QByteArray expected = toolRecord(path);
    // The record names its file, so both sides have to be given the same path. The properties are
    // still compared one by one below, because each has its own getter.
    QCOMPARE(colors->property("record").toString().toUtf8(), expected);
    const QJsonObject record = QJsonDocument::fromJson(expected).object();
    for (const char* field : kColorFields)
        QCOMPARE(colors->property(field).value<QColor>(),
                 ZVQt::toQColor(colorOf(record["colors"][field].toObject())));
    for (const char* flag : {"isBackgroundLight", "isTextPrimaryLight", "isTextSecondaryLight"})
        QCOMPARE(colors->property(flag).toBool(), record[flag].toBool());
    const QVariantList dominant = colors->property("dominantColors").toList();
    // The sizes are compared first, so the loop below cannot index past the end of the shorter
    // list or miss extra entries.
    QCOMPARE(dominant.size(), record["dominantColors"].toArray().size());
    for (qsizetype i = 0; i < dominant.size(); ++i) {
        const QJsonObject entry = record["dominantColors"][i].toObject();
        QCOMPARE(dominant[i].toMap()["color"].value<QColor>(), ZVQt::toQColor(colorOf(entry)));
        QCOMPARE(dominant[i].toMap()["share"].toDouble(), entry["share"].toDouble());
    }
    QCOMPARE(statuses.count(), 2); // Loading, then Ready
}

void ImageColorsTest::errorWithTheToolsReason_data() {
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::addRow("missing") << QByteArray();
    // The length is passed because the literal holds zero bytes; without it the array would end at
    // the first of them, after 8 bytes instead of 18.
    QTest::addRow("truncated PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0", 18);
    QTest::addRow("not an image") << QByteArray("plain text, no image here\n");
}

void ImageColorsTest::errorWithTheToolsReason() {
    QFETCH(QByteArray, contents);
    QTemporaryDir folder;
    const QString path = folder.filePath("bad.png");
    if (!contents.isEmpty()) {
        // The file is closed at the end of this block, so its contents are on disk before the
        // element and the tool read them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    auto colors = make();
    colors->setProperty("source", QUrl::fromLocalFile(path));
    waitForResult(colors.get());
    QCOMPARE(colors->property("status").toInt(), 3); // Error
    const QJsonObject record = QJsonDocument::fromJson(toolRecord(path)).object();
    // Without this check, two empty reasons would compare equal and the test would pass with no
    // reason given.
    QVERIFY(!record["error"].toString().isEmpty());
    QCOMPARE(colors->property("errorString").toString(), record["error"].toString());
    QCOMPARE(colors->property("record").toString().toUtf8(), toolRecord(path));
}

void ImageColorsTest::errorForSourcesNoFileHolds_data() {
    QTest::addColumn<QVariant>("source");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::addRow("remote URL") << QVariant(QUrl("https://example.org/cover.png"))
                                << "https://example.org/cover.png"
                                << "not a local file or a qrc resource";
    // The text comes from QFile's errorString, which analyze passes on unchanged, not from the
    // element.
    QTest::addRow("missing resource")
        << QVariant(QUrl("qrc:/no/such/cover.png")) << "qrc:/no/such/cover.png"
        << "No such file or directory";
    // A QVariant holding an image without pixels is still valid, so it is analysed and ends as
    // Error, where an empty URL would give Null.
    QTest::addRow("empty image") << QVariant(QImage(0, 0, QImage::Format_RGB32)) << "image"
                                 << "the image is empty";
}

void ImageColorsTest::errorForSourcesNoFileHolds() {
    QFETCH(QVariant, source);
    QFETCH(QString, file);
    QFETCH(QString, error);
    auto colors = make();
    colors->setProperty("source", source);
    waitForResult(colors.get());
    QCOMPARE(colors->property("status").toInt(), 3); // Error
    QCOMPARE(colors->property("errorString").toString(), error);
    const QJsonObject record =
        QJsonDocument::fromJson(colors->property("record").toString().toUtf8()).object();
    // The whole object is compared, so a failed record may hold nothing but its file and its
    // error, and no default colours.
    QCOMPARE(record, (QJsonObject{{"file", file}, {"error", error}}));
}

void ImageColorsTest::newSourceMidAnalysisWins() {
    const QString first = QDir(ZVUI_SAMPLES_DIR).filePath("aurora-poster.png");
    const QString second = QDir(ZVUI_SAMPLES_DIR).filePath("ladybird.jpg");
    auto colors = make();
    QSignalSpy results(colors.get(), SIGNAL(colorsChanged()));
    colors->setProperty("source", QUrl::fromLocalFile(first));
    // Set without a turn of the event loop in between, so the first result cannot have been
    // delivered yet. The first source is generation 1 and this one 2, and finish drops the report
    // that carries 1.
    colors->setProperty("source", QUrl::fromLocalFile(second));
    QCOMPARE(colors->property("status").toInt(), 1); // Loading
    waitForResult(colors.get());
    // Both analyses have ended and their results have been delivered: only the second counts.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(results.count(), 1);
    QCOMPARE(colors->property("status").toInt(), 2);
    QCOMPARE(colors->property("record").toString().toUtf8(), toolRecord(second));
}

void ImageColorsTest::imageSourceGivesTheFilesColours() {
    // A PNG without a profile: QImage holds the same pixels the tool decodes.
    const QString path = QDir(ZVUI_SAMPLES_DIR).filePath("emblem-icon.png");
    auto colors = make();
    colors->setProperty("source", QImage(path));
    waitForResult(colors.get());
    QCOMPARE(colors->property("status").toInt(), 2);
    QJsonObject expected = QJsonDocument::fromJson(toolRecord(path)).object();
    // An image in memory has no path, and analyze names it "image"; the other fields have to match
    // the tool's. The records are compared as objects, since the expected one is changed after
    // parsing.
    expected["file"] = "image";
    QCOMPARE(QJsonDocument::fromJson(colors->property("record").toString().toUtf8()).object(),
             expected);
}

void ImageColorsTest::minContrastGivesAccessibleColours() {
    const QString path = QDir(ZVUI_SAMPLES_DIR).filePath("storm.jpg");
    auto colors = make();
    colors->setProperty("source", QUrl::fromLocalFile(path));
    // Read while the analysis is still pending and minContrast is 0; either is enough for an empty
    // map.
    QCOMPARE(colors->property("accessibleColors").toMap(), QVariantMap());
    waitForResult(colors.get());
    // Set after the result, with no second wait: the stored report is used again, so the new
    // colours can be read at once.
    colors->setProperty("minContrast", 7.0);
    const QByteArray expected = toolRecord(path, {"--min-contrast", "7"});
    QCOMPARE(colors->property("record").toString().toUtf8(), expected);
    const QJsonObject accessible = QJsonDocument::fromJson(expected)["accessibleColors"].toObject();
    const QVariantMap map = colors->property("accessibleColors").toMap();
    // QVariantMap keeps its keys sorted, so the names stand in alphabetical order and not in the
    // record's. The background and shadow colours must be absent.
    QCOMPARE(map.keys(), (QStringList{"textPrimaryAlternateColor", "textPrimaryColor",
                                      "textSecondaryAlternateColor", "textSecondaryColor"}));
    for (auto it = map.begin(); it != map.end(); ++it)
        QCOMPARE(it.value().value<QColor>(),
                 ZVQt::toQColor(colorOf(accessible[it.key()].toObject())));
}

void ImageColorsTest::nullWithoutSource() {
    auto colors = make();
    QCOMPARE(colors->property("status").toInt(), 0); // Null
    colors->setProperty("source",
                        QUrl::fromLocalFile(QDir(ZVUI_SAMPLES_DIR).filePath("storm.jpg")));
    // Clears the source while the analysis of the first may still be running. The status turns to
    // Null within this call, with no turn of the event loop needed.
    colors->setProperty("source", QUrl());
    QCOMPARE(colors->property("status").toInt(), 0);
    // Lets the abandoned analysis end and its report be delivered; the checks after it show that
    // it neither changes the status nor leaves a record.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(colors->property("status").toInt(), 0);
    QCOMPARE(colors->property("record").toString(), QString());
}

// QTEST_MAIN supplies main with the application object whose event loop delivers the reports. The
// moc output follows because the test class is declared in this source file.
QTEST_MAIN(ImageColorsTest)
#include "ImageColorsTest.moc"
