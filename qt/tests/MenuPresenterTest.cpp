/*
 * Checks that an action sheet shown as a popover reaches the user as a QMenu and that the two stay
 * in step. A test builds a Scene, opens the menu through the action controller, then acts on the
 * menu by mouse or key, or on the controller by an update or a dismissal. Results are read from
 * the menu's entries, the sheet presenter's state and a log of callbacks. Opening and closing
 * finish in later turns of the event loop, so the tests poll for them instead of checking at once.
 */
#include <ZVUIUtil/Actions/ZVActionController.h>
#include <ZVUIUtil/Actions/ZVDynamicTitleAction.h>
#include <ZVUIUtil/Platform/DispatchQueue.h>
#include <ZVUIUtil/Platform/UIAlertController.h>
#include <ZVUIUtil/Platform/UIDevice.h>
#include <ZVUIUtil/Platform/UIView.h>
#include <ZVUIUtil/Qt/ZVQtMenuPresenter.h>

#include <QMenu>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// A host widget with a presenter, an action controller whose delegate it is, and three actions
// (Copy; a dynamic title, Pin or Unpin; a destructive Delete) that log their calls, shown from a
// view inside the bound view of the host.
struct Scene {
    Scene() {
        // The idiom is process-wide, so it is set before anything is presented, and the destructor
        // changes it to the TV idiom.
        UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
        host.setGeometry(0, 0, 400, 300);
        host.show();
        hostView->addSubview(button);
        // The host view covers the host widget from (0, 0) at the same size, so these numbers are
        // host widget coordinates too.
        button->setFrame(CGRectMake(10, 20, 30, 40));
        presenter.bindView(hostView, &host);
        presenter.sheetPresenter()->onPerformed = [this](const std::shared_ptr<ZVAction>& action) {
            log.push_back("performed " + *action->title());
        };
        controller = ZVActionController::make(presenter.sheetPresenter());
        auto copy = logging(ZVAction::make("Copy", nullptr));
        auto pin = ZVDynamicTitleAction::make(std::nullopt, nullptr);
        pin->setTitleBlock([this](const std::shared_ptr<ZVActionController>&) {
            return std::optional<std::string>(pinned ? "Unpin" : "Pin");
        });
        logging(pin);
        auto remove = logging(ZVAction::make("Delete", nullptr));
        remove->setDestructive(true);
        controller->setAllActions(ZVMakeActionList({copy, pin, remove}));
        controller->setActionObject(std::make_shared<NSObject>());
        controller->moreAction()->setTitleForAlertControllerBlock(
            [this](const std::shared_ptr<ZVActionSheetAction>&) {
                return std::optional<std::string>(pinned ? "Pinned artwork" : "Artwork");
            });
    }
    ~Scene() {
        // Blocks still in the queue may use members of this scene, so the queue is emptied here,
        // before the members are destroyed.
        controller->prepareForReuse();
        dispatch_main_queue_run_until_empty();
        UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomTV);
    }

    // Changes the action in place and returns the same object, so the result can be ignored, as it
    // is for pin.
    std::shared_ptr<ZVAction> logging(std::shared_ptr<ZVAction> action) {
        action->setConditionBlock([](const std::shared_ptr<ZVActionController>&) { return true; });
        // The action keeps this block, so a strong capture of the action would form a cycle and
        // neither would be freed. The title is read when the block runs, so a dynamic title is
        // logged as it stands at that moment.
        action->setActionBlock([this, action = std::weak_ptr<ZVAction>(action)](
                                   const std::shared_ptr<ZVActionController>&,
                                   const std::shared_ptr<NSObject>& sender) {
            log.push_back("ran " + *action.lock()->title() +
                          (sender == button ? " from the button" : " from elsewhere"));
        });
        return action;
    }

    // Shows the controller's actions from the button and waits for the menu; null without one.
    QMenu* open() {
        controller->presentAvailableActionsFromView(button);
        // qWaitFor runs the event loop that completes the presentation; the null check comes first
        // because there may be no menu yet.
        const bool shown = QTest::qWaitFor(
            [this] { return presenter.menu() && presenter.menu()->isVisible(); }, 5000);
        return shown ? presenter.menu() : nullptr;
    }

    // A separator carries the sheet's title and is bracketed to tell it from an entry. The menu
    // must exist, so call this only after open() has succeeded.
    QStringList texts() const {
        QStringList texts;
        for (QAction* action : presenter.menu()->actions())
            texts << (action->isSeparator() ? "[" + action->text() + "]" : action->text());
        return texts;
    }

    // Compares the raw text, so a separator would match without its brackets; the first match
    // wins, and null means none.
    QAction* entry(const QString& text) const {
        for (QAction* action : presenter.menu()->actions())
            if (action->text() == text) return action;
        return nullptr;
    }

    bool sheetGone() const { return !presenter.sheetPresenter()->presentedViewController(); }

    // The host is declared before the presenter, which is given its address, so the presenter is
    // also destroyed before the host.
    QWidget host;
    ZVQt::MenuPresenter presenter{&host};
    std::shared_ptr<UIView> hostView = UIView::make(CGRectMake(0, 0, 400, 300));
    std::shared_ptr<UIView> button = UIView::make();
    std::shared_ptr<ZVActionController> controller;
    std::vector<std::string> log;
    bool pinned = false;
};

} // namespace

// Qt Test calls a slot ending in _data first, then runs its partner once for each row. Scenes are
// local to a test, so neither the log nor the pinned flag carries over.
class MenuPresenterTest : public QObject {
    Q_OBJECT
private slots:
    void entriesInTheFrameworksOrder();
    void popoverPointsAtItsAnchor();
    void clickRunsTheHandlerOnce_data();
    void clickRunsTheHandlerOnce();
    void dismissalIsTheFrameworksCancel_data();
    void dismissalIsTheFrameworksCancel();
    void dynamicTitleUpdatesInTheOpenMenu();
    void frameworkDismissalClosesTheMenu();
};

void MenuPresenterTest::entriesInTheFrameworksOrder() {
    Scene scene;
    QMenu* menu = scene.open();
    QVERIFY(menu);
    QCOMPARE(scene.texts(), (QStringList{"[Artwork]", "Copy", "Pin", "Delete"}));
    QCOMPARE(scene.entry("Delete")->property("destructive").toBool(), true);
    QCOMPARE(scene.entry("Copy")->property("destructive").toBool(), false);
    QVERIFY(menu->isVisible());
    QVERIFY(scene.log.empty());
}

void MenuPresenterTest::popoverPointsAtItsAnchor() {
    Scene scene;
    QMenu* menu = scene.open();
    QVERIFY(menu);
    // The button's bounds in the host: (10, 20) to (40, 60); the menu hangs below.
    QCOMPARE(menu->pos(), scene.host.mapToGlobal(QPoint(10, 60)));
    auto sheet = scene.presenter.sheetPresenter()->shownSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->popoverPresentationController()->sourceView(), scene.button);
}

void MenuPresenterTest::clickRunsTheHandlerOnce_data() {
    QTest::addColumn<QString>("entry");
    QTest::addRow("first") << "Copy";
    QTest::addRow("dynamic title") << "Pin";
    QTest::addRow("destructive") << "Delete";
}

void MenuPresenterTest::clickRunsTheHandlerOnce() {
    QFETCH(QString, entry);
    Scene scene;
    QMenu* menu = scene.open();
    QVERIFY(menu);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(scene.entry(entry)).center());
    QTRY_VERIFY(scene.sheetGone());
    QTRY_COMPARE(scene.log.size(), size_t{2});
    // More turns of the queue run nothing more.
    QTest::qWait(50);
    const std::string title = entry.toStdString();
    QCOMPARE(scene.log,
             (std::vector<std::string>{"ran " + title + " from the button", "performed " + title}));
    QVERIFY(!menu->isVisible());
}

void MenuPresenterTest::dismissalIsTheFrameworksCancel_data() {
    QTest::addColumn<bool>("escape");
    QTest::addRow("Escape") << true;
    QTest::addRow("click outside") << false;
}

void MenuPresenterTest::dismissalIsTheFrameworksCancel() {
    QFETCH(bool, escape);
    Scene scene;
    QMenu* menu = scene.open();
    QVERIFY(menu);
    // Holding the sheet keeps it alive after its dismissal, so its presenting controller can still
    // be checked.
    auto sheet = scene.presenter.sheetPresenter()->shownSheet();
    // An open popup also receives clicks made outside it, so a point 50 pixels beyond its lower
    // right corner is sent to the menu itself.
    if (escape)
        QTest::keyClick(menu, Qt::Key_Escape);
    else
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          QPoint(menu->width() + 50, menu->height() + 50));
    QTRY_VERIFY(!menu->isVisible());
    // The cancel entry was chosen: the sheet is dismissed with animation, then gone.
    QTRY_VERIFY(scene.sheetGone());
    QVERIFY(!sheet->presentingViewController());
    QTest::qWait(50);
    QVERIFY(scene.log.empty());
    // The framework shows the next sheet as usual.
    QVERIFY(scene.open());
    QCOMPARE(scene.texts(), (QStringList{"[Artwork]", "Copy", "Pin", "Delete"}));
}

void MenuPresenterTest::dynamicTitleUpdatesInTheOpenMenu() {
    Scene scene;
    QMenu* menu = scene.open();
    QVERIFY(menu);
    const auto first = scene.presenter.sheetPresenter()->shownSheet();
    scene.pinned = true;
    // The layout changed: the framework rebuilds the shown popover sheet.
    scene.controller->updateActionSheetsAndPopovers();
    QTRY_COMPARE(scene.texts(), (QStringList{"[Pinned artwork]", "Copy", "Unpin", "Delete"}));
    // The sheet object is replaced while the QMenu stays the same and visible, so the pointer
    // taken at opening still serves for the click below.
    QCOMPARE(scene.presenter.menu(), menu);
    QVERIFY(menu->isVisible());
    QVERIFY(scene.presenter.sheetPresenter()->shownSheet() != first);
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(scene.entry("Unpin")).center());
    QTRY_COMPARE(scene.log.size(), size_t{2});
    QCOMPARE(scene.log.front(), "ran Unpin from the button");
}

void MenuPresenterTest::frameworkDismissalClosesTheMenu() {
    Scene scene;
    QMenu* menu = scene.open();
    QVERIFY(menu);
    // Closing starts at the controller here and the menu has to follow; the empty log shows that
    // no action was taken as chosen.
    scene.controller->dismissActionSheetsAndPopovers();
    QTRY_VERIFY(!menu->isVisible());
    QTRY_VERIFY(scene.sheetGone());
    QTest::qWait(50);
    QVERIFY(scene.log.empty());
}

QTEST_MAIN(MenuPresenterTest)
#include "MenuPresenterTest.moc"
