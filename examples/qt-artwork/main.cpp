#include "ArtworkActions.h"
#include "ArtworkModel.h"

#include <ZVUIUtil/Platform/NSBundle.h>
#include <ZVUIUtil/Platform/UIDevice.h>

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>

// qt-artwork [FOLDER]: the folder's artwork as cards (the current folder by default).
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("A folder of artwork as cards coloured by ImageColors.");
    parser.addHelpOption();
    parser.addPositionalArgument("folder", "The folder of images (default: the current folder).");
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();

    // Sheets are popovers anchored at their card on the pad idiom.
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    ArtworkModel model(QDir(arguments.isEmpty() ? QDir::currentPath() : arguments.front()));
    ArtworkActions actions(&model);
    QQmlApplicationEngine engine;
    engine.setInitialProperties(
        {{"artwork", QVariant::fromValue(&model)}, {"actions", QVariant::fromValue(&actions)}});
#ifdef QT_ARTWORK_QML_DIR
    engine.addImportPath(QStringLiteral(QT_ARTWORK_QML_DIR));
#endif
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/QtArtwork/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    return app.exec();
}
