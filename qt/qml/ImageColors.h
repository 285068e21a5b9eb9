#pragma once

#include <ZVUIService/Report.h>

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <cstdint>

// The analysis of an image as a QML element: the colours the command-line tool gives for the
// same file. `source` is a URL (a local file is analysed as the tool analyses that path; a qrc
// resource as its bytes) or an image (QImage, through ZVQt::imageFromQImage). The analysis runs on
// Qt's global thread pool (AnalysisInbox); a new source while one runs starts another and the
// older result is dropped. Until a first result the colours are the record's defaults (opaque
// black).
class ImageColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY statusChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor textPrimaryColor READ textPrimaryColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor textSecondaryColor READ textSecondaryColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor textPrimaryAlternateColor READ textPrimaryAlternateColor NOTIFY colorsChanged)
    Q_PROPERTY(
        QColor textSecondaryAlternateColor READ textSecondaryAlternateColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor textPrimaryShadowColor READ textPrimaryShadowColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor textSecondaryShadowColor READ textSecondaryShadowColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor textPrimaryAlternateShadowColor READ textPrimaryAlternateShadowColor NOTIFY
                   colorsChanged)
    Q_PROPERTY(QColor textSecondaryAlternateShadowColor READ textSecondaryAlternateShadowColor
                   NOTIFY colorsChanged)
    Q_PROPERTY(bool isBackgroundLight READ isBackgroundLight NOTIFY colorsChanged)
    Q_PROPERTY(bool isTextPrimaryLight READ isTextPrimaryLight NOTIFY colorsChanged)
    Q_PROPERTY(bool isTextSecondaryLight READ isTextSecondaryLight NOTIFY colorsChanged)
    Q_PROPERTY(QVariantList dominantColors READ dominantColors NOTIFY colorsChanged)
    Q_PROPERTY(double minContrast READ minContrast WRITE setMinContrast NOTIFY minContrastChanged)
    Q_PROPERTY(QVariantMap accessibleColors READ accessibleColors NOTIFY accessibleColorsChanged)
    Q_PROPERTY(QString record READ record NOTIFY accessibleColorsChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit ImageColors(QObject* parent = nullptr);

    QVariant source() const { return source_; }
    void setSource(const QVariant& source);
    Status status() const { return status_; }
    // The tool's reason when the status is Error, else empty.
    QString errorString() const;

    QColor backgroundColor() const { return color(0); }
    QColor textPrimaryColor() const { return color(1); }
    QColor textSecondaryColor() const { return color(2); }
    QColor textPrimaryAlternateColor() const { return color(3); }
    QColor textSecondaryAlternateColor() const { return color(4); }
    QColor textPrimaryShadowColor() const { return color(5); }
    QColor textSecondaryShadowColor() const { return color(6); }
    QColor textPrimaryAlternateShadowColor() const { return color(7); }
    QColor textSecondaryAlternateShadowColor() const { return color(8); }
    bool isBackgroundLight() const { return report_.colors.isBackgroundLight; }
    bool isTextPrimaryLight() const { return report_.colors.isTextPrimaryLight; }
    bool isTextSecondaryLight() const { return report_.colors.isTextSecondaryLight; }
    // Each { color, share } as the tool ranks them, heaviest first.
    QVariantList dominantColors() const;
    // The contrast the accessible colours reach (the tool's --min-contrast); 0, the default,
    // gives none.
    double minContrast() const { return minContrast_; }
    void setMinContrast(double minContrast);
    // The four text colours under their field names, each made to reach minContrast against the
    // background (accessibleTextColor); empty without a minContrast or a result.
    QVariantMap accessibleColors() const;
    // The tool's JSON record of the last result (its --format jsonl line with minContrast), or
    // empty before one.
    QString record() const;

signals:
    void sourceChanged();
    void statusChanged();
    void colorsChanged();
    void minContrastChanged();
    void accessibleColorsChanged();

private:
    QColor color(size_t field) const;
    void finish(uint64_t generation, zvui::ImageReport report);

    QVariant source_;
    Status status_ = Null;
    zvui::ImageReport report_;
    bool hasResult_ = false;
    double minContrast_ = 0;
    uint64_t generation_ = 0; // counts the sources set; a result of an older one is dropped
};
