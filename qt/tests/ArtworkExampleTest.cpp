/*
 * Loads the artwork example's QML window over the sample images and checks it from outside, by its
 * items, its pixels and its mouse input. The steps build on each other: the cards must have
 * finished loading before the screenshot is taken, the pixel checks use the items found while
 * waiting, and the menu steps then act on the first of them. The helpers search the item tree by
 * object name or menu text and count pixels of one colour.
 */
#include "ArtworkActions.h"
#include "ArtworkModel.h"

#include <ZVUIUtil/Platform/UIDevice.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

namespace {

// The items under `root` whose objectName is `name`, in tree order.
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    // A match comes before the matches inside it, and earlier siblings before later ones, so the
    // first result is the first in the tree.
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

// The visible menu item with `text` under `root`, or null.
QQuickItem* menuItem(QQuickItem* root, const QString& text) {
    for (QQuickItem* child : root->childItems()) {
        // The class name is searched rather than compared, since types defined in QML get a
        // generated suffix in their class name.
        if (child->isVisible() &&
            QByteArray(child->metaObject()->className()).contains("MenuItem") &&
            child->property("text").toString() == text)
            return child;
        if (QQuickItem* item = menuItem(child, text)) return item;
    }
    return nullptr;
}

// The pixels of `rect` of `image` that are exactly `color`.
int pixelsOf(const QImage& image, const QRect& rect, QRgb color) {
    int count = 0;
    // QRect's bottom and right are the last row and column inside it, hence <=. The rectangle has
    // to lie within the image, as pixel does not accept positions outside it.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) == color) ++count;
    return count;
}

} // namespace

class ArtworkExampleTest : public QObject {
    Q_OBJECT
private slots:
    void cardsCarryTheirColours();
};

void ArtworkExampleTest::cardsCarryTheirColours() {
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    ArtworkModel model(QDir(ZVUI_SAMPLES_DIR));
    // The wait and the final count below both need four cards, so fewer samples would only fail
    // later and less clearly.
    QVERIFY(model.rowCount() >= 4);
    // The model and the actions are declared before the engine, so they are destroyed after it and
    // outlive the QML objects that use them.
    ArtworkActions actions(&model);
    QQmlApplicationEngine engine;
    // Initial properties are given to the root object as it is created, so they have to be set
    // before load.
    engine.setInitialProperties(
        {{"artwork", QVariant::fromValue(&model)}, {"actions", QVariant::fromValue(&actions)}});
    engine.load(QUrl::fromLocalFile(QT_ARTWORK_MAIN_QML));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Every card shown has its colours and its image.
    QList<QQuickItem*> titles;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Searched again on each try, because the view may still be making cards. A card whose
            // status settles on anything but 2 keeps the condition false until the timeout.
            titles = itemsNamed(window->contentItem(), "cardTitle");
            if (titles.size() < 4) return false;
            for (QQuickItem* title : titles) {
                QQuickItem* card = title->parentItem();
                if (card->property("colors").value<QObject*>()->property("status").toInt() != 2)
                    return false;
                for (QQuickItem* child : card->childItems())
                    if (child->property("progress").isValid() &&
                        child->property("status").toInt() != 1) // Image.Ready
                        return false;
            }
            return true;
        }(),
        60000);
    QTest::qWait(100);
    const QImage screenshot = window->grabWindow();
    QVERIFY(screenshot.save(ZVUI_SCREENSHOT));

    // The cards wholly in the window (the view makes a few beyond it).
    int checked = 0;
    for (QQuickItem* title : titles) {
        QQuickItem* card = title->parentItem();
        // Scene coordinates serve directly as screenshot pixels here, which needs a device pixel
        // ratio of 1. Rounding outwards leaves out a card that crosses the edge by a fraction of a
        // pixel.
        if (!screenshot.rect().contains(card->mapRectToScene(card->boundingRect()).toAlignedRect()))
            continue;
        ++checked;
        const QObject* colors = card->property("colors").value<QObject*>();
        const QRgb primary = colors->property("textPrimaryColor").value<QColor>().rgb();
        const QRgb background = colors->property("backgroundColor").value<QColor>().rgb();
        // contentWidth is the width of the text itself, so the empty rest of a wide title item
        // does not count as background.
        const QRect titleRect =
            title
                ->mapRectToScene(
                    QRectF(0, 0, title->property("contentWidth").toReal(), title->height()))
                .toAlignedRect();
        const QString name = card->property("title").toString();
        // The glyphs' cores are the primary colour, the rest of the line the background.
        QVERIFY2(pixelsOf(screenshot, titleRect, primary) >= 30, qPrintable(name));
        // At least one full row's worth: a title rectangle of 120 by 20 needs 30 primary and 120
        // background pixels among its 2400.
        QVERIFY2(pixelsOf(screenshot, titleRect, background) >= titleRect.width(),
                 qPrintable(name));
        const QPointF corner = card->mapToScene(QPointF(card->width() - 12, card->height() - 12));
        QCOMPARE(screenshot.pixel(corner.toPoint()), background);
    }
    // Without this the test would pass if the loop had skipped every card.
    QVERIFY(checked >= 4);

    // The first card's context menu is the framework's sheet; Pin runs its handler.
    QQuickItem* first = titles.front()->parentItem();
    // The pin is checked on row 0 below, so the first title found has to belong to that row.
    QCOMPARE(first->property("index").toInt(), 0);
    QTest::mouseClick(window, Qt::RightButton, {}, first->mapToScene(QPointF(40, 40)).toPoint());
    QQuickItem* pin = nullptr;
    // The menu opens some turns of the event loop after the click, so the search is repeated and
    // pin keeps the item found.
    QTRY_VERIFY((pin = menuItem(window->contentItem(), "Pin")));
    QVERIFY(menuItem(window->contentItem(), "Copy path"));
    QVERIFY(menuItem(window->contentItem(), "Hide"));
    // The menu has finished opening (its enter transition) before it is clicked.
    QObject* menu = nullptr;
    // A Qt Quick Controls menu is a plain QObject, not an item. Leaving out the items keeps its
    // entries, whose class names also contain "Menu", from being taken for it.
    for (QObject* object : window->findChildren<QObject*>())
        if (object->metaObject()->inherits(&QQuickItem::staticMetaObject) == false &&
            QByteArray(object->metaObject()->className()).contains("Menu"))
            menu = object;
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    QVERIFY(QQuickTest::qWaitForPolish(window));
    // It hangs below the card, the popover's anchor.
    const QPointF below = first->mapToScene(QPointF(0, first->height()));
    // For a card at (20, 20) that is 260 high, the menu has to stand at (20, 280).
    QCOMPARE(QPointF(menu->property("x").toReal(), menu->property("y").toReal()), below);
    QTest::mouseClick(window, Qt::LeftButton, {}, pin->mapToScene(QPointF(10, 10)).toPoint());
    QTRY_VERIFY(model.isPinned(0));
    // The star in front of the title shows that the change in the model has reached the card.
    QTRY_VERIFY(titles.front()->property("text").toString().startsWith(QChar(0x2605)));
    QTRY_VERIFY(!actions.presenter()->property("open").toBool());
}

// The class with Q_OBJECT is declared in this source file, so moc's output for it has to be
// included here, after the class.
QTEST_MAIN(ArtworkExampleTest)
#include "ArtworkExampleTest.moc"
