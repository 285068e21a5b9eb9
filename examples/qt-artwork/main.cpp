#include "ArtworkActions.h"
#include "ArtworkModel.h"

#include <ZVUIUtil/Platform/NSBundle.h>
#include <ZVUIUtil/Platform/UIDevice.h>

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace {

// The ImageColors of the cards under `item` (delegates have their item, not the window, as
// parent), and whether an image there is still loading.
void collectColors(QQuickItem* item, QList<QObject*>& found, bool& loading) {
    found << item->findChildren<QObject*>("cardColors", Qt::FindDirectChildrenOnly);
    if (item->objectName() == QLatin1String("cardImage"))
        loading = loading || item->property("status").toInt() == 2; // Image.Loading
    for (QQuickItem* child : item->childItems())
        collectColors(child, found, loading);
}

// Once every card made has its image and its colours (ImageColors Ready or Error), saves the
// window to `path` and quits, with status 0, or 1 when it cannot be saved.
void saveWhenColoured(QQuickWindow* window, const QString& path) {
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, path] {
        QList<QObject*> cards;
        bool loading = false;
        collectColors(window->contentItem(), cards, loading);
        for (const QObject* colors : cards)
            if (colors->property("status").toInt() < 2) return;
        if (cards.isEmpty() || loading) return;
        QCoreApplication::exit(window->grabWindow().save(path) ? 0 : 1);
    });
    poll->start(50);
}

} // namespace

// qt-artwork [--screenshot FILE] [FOLDER]: the folder's artwork as cards (the current folder by
// default).
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("A folder of artwork as cards coloured by ImageColors.");
    parser.addHelpOption();
    parser.addPositionalArgument("folder", "The folder of images (default: the current folder).");
    const QCommandLineOption screenshot(
        "screenshot", "Save the window to FILE once the cards are coloured, and quit.", "FILE");
    parser.addOption(screenshot);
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
    engine.load(QUrl(QStringLiteral("qrc:/QtArtwork/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    if (parser.isSet(screenshot))
        saveWhenColoured(qobject_cast<QQuickWindow*>(engine.rootObjects().front()),
                         parser.value(screenshot));
    return app.exec();
}
