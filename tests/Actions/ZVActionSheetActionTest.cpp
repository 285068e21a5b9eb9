/*
 * Checks how one action builds a sheet from a list, has its controller's delegate present it, and
 * later updates, replaces or dismisses it. The action keeps the newest sheet as its current one,
 * whether or not it reached the screen. An ordinary dismissal has two steps: the sheet stops being
 * current at once and leaves the screen on the next turn of the main queue. The tests therefore
 * look at a sheet both before and after they run the queue. A chosen entry also waits: its
 * callback runs once the sheet has closed, and the delegate is told after that.
 */
#include "ActionsTestSupport.h"

#include <ZVUIUtil/Actions/ZVActionSheetAction.h>
#include <ZVUIUtil/Actions/ZVDynamicTitleAction.h>
#include <ZVUIUtil/Platform/NSAttributedString.h>

namespace {

using namespace actions_test;
using Titles = std::vector<std::optional<std::string>>;

class ZVActionSheetActionTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        // This presenter listens for chosen entries and keeps them in performed.
        presenter = NSObject::make<ListeningPresenter>();
        controller = ZVActionController::make(presenter);
        sheetAction = ZVActionSheetAction::make("More", nullptr);
        // The action is registered with the controller but is in none of its lists. Registration
        // alone is enough for it to find the presenter.
        sheetAction->setController(controller);
    }

    // Shows a sheet of `actions` from `anchor` and lets its presentation finish.
    std::shared_ptr<UIAlertController> showShown(const ZVActionList& actions,
                                                 const std::shared_ptr<NSObject>& anchor) {
        sheetAction->showActionSheetWithActions(actions, anchor);
        // Draining the queue matters to callers, because a sheet still in transition is not
        // rebuilt by an update.
        runAll();
        return sheetAction->alertController();
    }

    std::shared_ptr<ListeningPresenter> presenter;
    std::shared_ptr<ZVActionController> controller;
    std::shared_ptr<ZVActionSheetAction> sheetAction;
    // The frame starts at (5, 5), so it differs from the bounds, which start at (0, 0). A source
    // rect taken from the wrong one would show.
    std::shared_ptr<UIButton> anchor =
        NSObject::make<UIButton>(UIButtonTypeCustom, CGRectMake(5, 5, 60, 20));
};

// Null entries and entries with a null or empty title are skipped. The mixed list has six entries,
// of which Play, Delete and Share remain, and Cancel is added. A null list works like an empty
// one: Cancel alone.
TEST_F(ZVActionSheetActionTest, EntriesFollowTheListWithTheCancelEntryLast) {
    auto destructive = makeAction("Delete");
    destructive->setDestructive(true);
    struct Case {
        const char* name;
        ZVActionList actions;
        Titles titles;
        // Matched to the titles by position; a destructive action gives its entry the destructive
        // style.
        std::vector<UIAlertActionStyle> styles;
    };
    const Case cases[] = {
        {"mixed",
         ZVMakeActionList({makeAction("Play"), makeAction(std::nullopt), destructive,
                           makeAction(""), nullptr, makeAction("Share")}),
         {"Play", "Delete", "Share", "Cancel"},
         {UIAlertActionStyleDefault, UIAlertActionStyleDestructive, UIAlertActionStyleDefault,
          UIAlertActionStyleCancel}},
        {"no titles",
         ZVMakeActionList({makeAction(""), makeAction(std::nullopt)}),
         {"Cancel"},
         {UIAlertActionStyleCancel}},
        {"empty list", ZVMakeActionList({}), {"Cancel"}, {UIAlertActionStyleCancel}},
        {"null list", nullptr, {"Cancel"}, {UIAlertActionStyleCancel}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheetAction->showActionSheetWithActions(c.actions, anchor);
        const auto sheet = sheetAction->alertController();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->preferredStyle(), UIAlertControllerStyleActionSheet);
        EXPECT_EQ(titles(*sheet), c.titles);
        EXPECT_EQ(styles(*sheet), c.styles);
        // Cancel has no handler, so choosing it only closes the sheet.
        EXPECT_FALSE(sheet->actions().back()->handler());
        // Frees the presenter for the next case, since it refuses a second sheet while one is
        // shown.
        sheetAction->dismissActionSheet();
        runAll();
    }
}

TEST_F(ZVActionSheetActionTest, DynamicTitlesAreReadTwicePerSheet) {
    auto dynamic = ZVDynamicTitleAction::make("stored", nullptr);
    int reads = 0;
    // The counter makes the reads visible. The entry shows "read 2", so the title was read once
    // before and the later answer is the one used. A title block must therefore bear being called
    // more than once for one sheet.
    dynamic->setTitleBlock([&reads](const auto&) -> std::optional<std::string> {
        return "read " + std::to_string(++reads);
    });
    sheetAction->showActionSheetWithActions(ZVMakeActionList({dynamic}), anchor);
    EXPECT_EQ(titles(*sheetAction->alertController()), (Titles{"read 2", "Cancel"}));
}

// A closure replaces the stored title entirely. When it answers null the sheet has no title, and
// "Stored" is not used as a fallback.
TEST_F(ZVActionSheetActionTest, SheetTitleAndMessage) {
    const auto attributed = NSAttributedString::make("Message");
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        // Needed beside blockAnswer, because a null answer alone could not tell a missing closure
        // from one that answers null.
        bool block;
        std::optional<std::string> blockAnswer;
        std::shared_ptr<NSAttributedString> attributed;
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {"stored", "Stored", false, std::nullopt, nullptr, "Stored"},
        {"none", std::nullopt, false, std::nullopt, attributed, std::nullopt},
        {"closure", "Stored", true, "Computed", nullptr, "Computed"},
        {"closure answering null", "Stored", true, std::nullopt, attributed, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One action serves all the cases, so its properties are set anew each time, nulls
        // included; otherwise a value from the case before would carry over.
        sheetAction->setTitleForAlertController(c.stored);
        sheetAction->setMessageForAlertController("Message");
        sheetAction->setAttributedMessageForAlertController(c.attributed);
        std::shared_ptr<ZVActionSheetAction> given;
        if (c.block)
            sheetAction->setTitleForAlertControllerBlock([&given, c](const auto& action) {
                given = action;
                return c.blockAnswer;
            });
        else
            sheetAction->setTitleForAlertControllerBlock(nullptr);
        // A direct request and the sheet built below must give the same title.
        EXPECT_EQ(sheetAction->titleForAlertController(), c.title);
        sheetAction->showActionSheetWithActions(nullptr, anchor);
        const auto sheet = sheetAction->alertController();
        EXPECT_EQ(sheet->title(), c.title);
        EXPECT_EQ(sheet->message(), "Message");
        // Compares pointers: the sheet carries the very object that was set. The plain message is
        // there whether or not an attributed one is.
        EXPECT_EQ(sheet->_attributedMessage(), c.attributed);
        if (c.block) {
            EXPECT_EQ(given, sheetAction);
        }
        sheetAction->dismissActionSheet();
        runAll();
    }
}

// On television the cancel title is null even if a translation exists. On pad and phone, "Cancel"
// is looked up in the table "Localizable" and is itself the fallback, so a translation kept in
// "Other" is not found.
TEST_F(ZVActionSheetActionTest, CancelTitleByIdiomAndTranslation) {
    struct Case {
        const char* name;
        UIUserInterfaceIdiom idiom;
        std::optional<std::string> table; // where the translation is, if any
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {"television", UIUserInterfaceIdiomTV, std::nullopt, std::nullopt},
        {"television, translated", UIUserInterfaceIdiomTV, "Localizable", std::nullopt},
        {"pad, untranslated", UIUserInterfaceIdiomPad, std::nullopt, "Cancel"},
        {"pad, translated", UIUserInterfaceIdiomPad, "Localizable", "Abbrechen"},
        {"phone, other table", UIUserInterfaceIdiomPhone, "Other", "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The main bundle is shared by all the cases. Without this, the translation added for
        // television would still be found in the untranslated pad case.
        NSBundle::mainBundle()->removeAllLocalizedStrings();
        if (c.table)
            NSBundle::mainBundle()->addLocalizedStrings({{"Cancel", "Abbrechen"}}, c.table);
        UIDevice::currentDevice()->setUserInterfaceIdiom(c.idiom);
        EXPECT_EQ(sheetAction->titleForCancelAction(), c.title);
        sheetAction->showActionSheetWithActions(nullptr, anchor);
        // The sheet has exactly one entry on television too, there with a null title.
        EXPECT_EQ(titles(*sheetAction->alertController()), Titles{c.title});
    }
}

TEST_F(ZVActionSheetActionTest, PresentsThroughTheDelegateAnchoredToTheButton) {
    sheetAction->showActionSheetWithActions(ZVMakeActionList({makeAction("Play")}), anchor);
    const auto sheet = sheetAction->alertController();
    // One request, animated and without a completion.
    ASSERT_EQ(presenter->presentations.size(), 1u);
    EXPECT_EQ(presenter->presentations[0].viewController, sheet);
    EXPECT_TRUE(presenter->presentations[0].animated);
    EXPECT_FALSE(presenter->presentations[0].hadCompletion);
    EXPECT_EQ(sheet->presentingViewController(), presenter);
    EXPECT_EQ(sheetAction->presentingButton(), anchor);
    const auto popover = sheet->popoverPresentationController();
    ASSERT_TRUE(popover);
    // The action is the delegate of the sheet's popover, and that tie must be cut when the sheet
    // is replaced or dismissed.
    EXPECT_EQ(popover->delegate(), sheetAction);
    EXPECT_EQ(popover->sourceView(), anchor); // set at once, before the platform asks
    // The rect is the button's bounds, in its own coordinates. The frame's origin at (5, 5) does
    // not enter into it.
    EXPECT_EQ(popover->sourceRect(), CGRectMake(0, 0, 60, 20));
    runAll();
    EXPECT_TRUE(sheet->isPresentationFinished());
    // The button grows from 60 to 80 wide while the sheet is up, and the popover's rect follows
    // when its container is laid out.
    anchor->setBounds(CGRectMake(0, 0, 80, 20));
    popover->containerViewDidLayoutSubviews(); // the layout moves
    EXPECT_EQ(popover->sourceRect(), CGRectMake(0, 0, 80, 20));
}

TEST_F(ZVActionSheetActionTest, WithoutPresenterTheSheetIsCurrentButNotShown) {
    const auto orphan = ZVActionController::make(nullptr);
    // There are two ways to lack a presenter: no controller at all, and a controller whose
    // delegate is null. Both must end the same way.
    for (const auto& owner : {std::shared_ptr<ZVActionController>(), orphan}) {
        const auto action = ZVActionSheetAction::make("More", nullptr);
        action->setController(owner);
        action->showActionSheetWithActions(ZVMakeActionList({makeAction("Play")}), anchor);
        const auto sheet = action->alertController();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->presentingViewController(), nullptr);
        // The anchor is set whether or not anyone presents the sheet.
        EXPECT_EQ(sheet->popoverPresentationController()->sourceView(), anchor);
        action->updateActionSheet(); // not shown: nothing
        EXPECT_EQ(action->alertController(), sheet);
    }
    EXPECT_TRUE(presenter->presentations.empty());
}

// The second sheet is asked for while the first is still up, so the presenter refuses it. It is
// not asked for again once the first has gone, and so it stays current without being shown.
TEST_F(ZVActionSheetActionTest, ASecondSheetDismissesAShownFirstOnTheNextTurn) {
    const auto first = showShown(ZVMakeActionList({makeAction("Play")}), anchor);
    sheetAction->showActionSheetWithActions(ZVMakeActionList({makeAction("Stop")}), anchor);
    const auto second = sheetAction->alertController();
    EXPECT_NE(second, first);
    // The replaced sheet loses its popover delegate within the call, so what happens to it later
    // no longer reaches the action.
    EXPECT_EQ(first->popoverPresentationController()->delegate(), nullptr);
    EXPECT_EQ(second->popoverPresentationController()->delegate(), sheetAction);
    EXPECT_EQ(first->presentingViewController(), presenter); // still shown during this turn
    runTurn();
    EXPECT_EQ(first->presentingViewController(), nullptr);
    // The presenter was still showing the first sheet when asked for the second.
    EXPECT_EQ(second->presentingViewController(), nullptr);
    // The presenter records refused requests as well: two requests, of which one led to a shown
    // sheet.
    EXPECT_EQ(presenter->presentations.size(), 2u);
}

TEST_F(ZVActionSheetActionTest, DismissActionSheet) {
    sheetAction->dismissActionSheet(); // nothing current
    // The number of waiting blocks shows whether a dismissal was scheduled. With no current sheet
    // there is none.
    EXPECT_EQ(dispatch_main_queue_pending(), 0u);

    const auto sheet = showShown(ZVMakeActionList({makeAction("Play")}), anchor);
    sheetAction->dismissActionSheet();
    // The action lets go of the sheet within the call, while the presenter goes on showing it
    // until the next turn.
    EXPECT_EQ(sheetAction->alertController(), nullptr);
    EXPECT_EQ(sheet->popoverPresentationController()->delegate(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), presenter);
    sheetAction->dismissActionSheet(); // twice: nothing more
    // The one block comes from the first call. By the second call no sheet was current, so nothing
    // was added.
    EXPECT_EQ(dispatch_main_queue_pending(), 1u);
    runTurn();
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    EXPECT_EQ(dispatch_main_queue_pending(), 0u); // without animation: no further turn
    // The presenting button is remembered beyond the sheet it was used for.
    EXPECT_EQ(sheetAction->presentingButton(), anchor);
}

TEST_F(ZVActionSheetActionTest, DeferredDismissalChecksAgainWhenItRuns) {
    // A null list will do here: the sheet then has its Cancel entry alone.
    const auto sheet = showShown(nullptr, anchor);
    sheetAction->dismissActionSheet();
    presenter->dismissViewControllerAnimated(false, nullptr); // closed meanwhile
    const auto other = UIViewController::make();
    // By the time the deferred block runs, the presenter shows something else. The block must
    // check that its own sheet is still up; dismissing whatever the presenter shows would close
    // this one.
    presenter->presentViewController(other, false, nullptr);
    runAll();
    EXPECT_EQ(other->presentingViewController(), presenter); // left alone
}

// A rebuild needs three things together: the sheet is a popover, its presentation has finished,
// and the presenter's width has not made it fill the screen. Each of the last three cases lacks
// one of them.
TEST_F(ZVActionSheetActionTest, UpdateRebuildsOnlyAShownPopoverOutsideTransitions) {
    auto dynamic = ZVDynamicTitleAction::make(std::nullopt, nullptr);
    std::string current = "First";
    // The block captures the string by reference, so a change to it shows in the next sheet built,
    // and only there.
    dynamic->setTitleBlock(
        [&current](const auto&) -> std::optional<std::string> { return current; });
    const auto list = ZVMakeActionList({dynamic});

    struct Case {
        const char* name;
        UIUserInterfaceIdiom idiom;
        UIUserInterfaceSizeClass presenterSizeClass;
        // When false, the queue is not run after presenting, which leaves the sheet in transition
        // during the update.
        bool finishPresentation;
        bool rebuilt;
    };
    const Case cases[] = {
        {"shown popover", UIUserInterfaceIdiomPad, UIUserInterfaceSizeClassRegular, true, true},
        {"in transition", UIUserInterfaceIdiomPad, UIUserInterfaceSizeClassRegular, false, false},
        {"adapted to full screen", UIUserInterfaceIdiomPad, UIUserInterfaceSizeClassCompact, true,
         false},
        {"not a popover", UIUserInterfaceIdiomTV, UIUserInterfaceSizeClassUnspecified, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UIDevice::currentDevice()->setUserInterfaceIdiom(c.idiom);
        // The width class that counts here is the presenter's. Compact turns a popover into a full
        // screen sheet.
        presenter->setTraitCollection(
            UITraitCollection::traitCollectionWithHorizontalSizeClass(c.presenterSizeClass));
        current = "First";
        sheetAction->showActionSheetWithActions(list, anchor);
        if (c.finishPresentation) runAll();
        const auto sheet = sheetAction->alertController();
        current = "Second";
        // Recorded presentations pile up over the cases, so the checks look at the difference from
        // here.
        const auto presented = presenter->presentations.size();
        sheetAction->updateActionSheet();
        const auto after = sheetAction->alertController();
        if (c.rebuilt) {
            EXPECT_NE(after, sheet);
            // Here the old sheet goes within the call, unlike in an ordinary dismissal. The
            // presenter must be free before it can accept the replacement.
            EXPECT_EQ(sheet->presentingViewController(), nullptr); // dismissed at once
            EXPECT_EQ(after->presentingViewController(), presenter);
            EXPECT_EQ(presenter->presentations.size(), presented + 1);
            EXPECT_EQ(titles(*after)[0], "Second");
            EXPECT_EQ(after->popoverPresentationController()->sourceView(), anchor);
        } else {
            // Nothing changes in these cases: same sheet, same presenter and no new request,
            // although the title has changed.
            EXPECT_EQ(after, sheet);
            EXPECT_EQ(sheet->presentingViewController(), presenter);
            EXPECT_EQ(presenter->presentations.size(), presented);
        }
        sheetAction->dismissActionSheet();
        runAll();
        // Stops the test if a sheet is left over, since the presenter would then refuse the sheet
        // of the next case.
        ASSERT_EQ(presenter->presentedViewController(), nullptr);
    }
}

// The callback gets the controller of the chosen action, not that of the sheet's own action. The
// delegate that is told belongs to that same controller.
TEST_F(ZVActionSheetActionTest, ChoosingAnEntryRunsItsCallbackThenTellsItsControllersDelegate) {
    const auto other = NSObject::make<Presenter>(); // does not listen
    const auto otherController = ZVActionController::make(other);
    auto play = makeAction("Play");
    auto stop = makeAction("Stop");
    auto free = makeAction("Free");
    // Raw pointers are enough to compare identity, and they keep neither controllers nor senders
    // alive.
    std::vector<std::pair<ZVActionController*, NSObject*>> calls;
    for (const auto& action : {play, stop, free})
        action->setActionBlock([&calls](const auto& c, const auto& sender) {
            calls.emplace_back(c.get(), sender.get());
        });
    play->setController(controller);
    stop->setController(otherController);
    // The object that the sheet is shown from is later passed to the callbacks as the sender.
    const auto item = UIBarButtonItem::make();

    struct Case {
        size_t entry;
        ZVActionController* controller;
    };
    // Entry 0 has the fixture's controller, entry 1 one whose delegate does not listen, and entry
    // 2 none. A missing controller does not stop the callback, which then receives null.
    for (const auto& c :
         {Case{0, controller.get()}, Case{1, otherController.get()}, Case{2, nullptr}}) {
        calls.clear();
        presenter->performed.clear();
        const auto sheet = showShown(ZVMakeActionList({play, stop, free}), item);
        ASSERT_TRUE(sheet->selectAction(sheet->actions()[c.entry]));
        // Choosing an entry only begins to close the sheet; the callback waits until the queue has
        // run.
        EXPECT_TRUE(calls.empty()); // after the sheet has closed
        runAll();
        EXPECT_EQ(sheet->presentingViewController(), nullptr);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, c.controller);
        EXPECT_EQ(calls[0].second, item.get());
        // Only entry 0 leads to a listening delegate, so the counts are 1, 0 and 0.
        EXPECT_EQ(presenter->performed.size(), c.entry == 0 ? 1u : 0u);
        if (c.entry == 0) {
            EXPECT_EQ(presenter->performed[0], play);
        }
        EXPECT_EQ(sheetAction->alertController(), sheet); // closed, still current
    }

    // Cancel: neither callback nor delegate.
    calls.clear();
    presenter->performed.clear();
    const auto sheet = showShown(ZVMakeActionList({play}), item);
    // The last entry is Cancel, and choosing it still counts as a valid selection.
    ASSERT_TRUE(sheet->selectAction(sheet->actions().back()));
    runAll();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(presenter->performed.empty());
}

TEST_F(ZVActionSheetActionTest, DelegateIsToldAfterTheCallback) {
    std::vector<std::string> log;
    // Writes to the same log as the callback, so the order of the two can be seen.
    class Logger : public Presenter {
    public:
        // NSObject::make passes the key first and then its own arguments. The log is held by
        // reference, so it has to outlive the logger.
        Logger(MakeKey key, std::vector<std::string>& log) : Presenter(key), log_(log) {}
        void didPerformActionInSheet(const std::shared_ptr<ZVAction>&) override {
            log_.push_back("delegate");
        }
        std::vector<std::string>& log_;
    };
    const auto logger = NSObject::make<Logger>(log);
    const auto loggingController = ZVActionController::make(logger);
    auto play = makeAction("Play");
    play->setActionBlock([&log](const auto&, const auto&) { log.push_back("callback"); });
    // The entry needs this controller for the logger to be told, and the sheet action needs it for
    // the logger to present.
    play->setController(loggingController);
    sheetAction->setController(loggingController);
    sheetAction->showActionSheetWithActions(ZVMakeActionList({play}), anchor);
    runAll();
    sheetAction->alertController()->selectAction(sheetAction->alertController()->actions()[0]);
    runAll();
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "delegate"}));
}

TEST_F(ZVActionSheetActionTest, HoldsItsButtonAndItem) {
    // The button and the item are made on first request and kept. The item wraps the button as its
    // custom view, so the two have to stay in step.
    const auto button = sheetAction->button();
    ASSERT_TRUE(button);
    EXPECT_EQ(sheetAction->button(), button);
    const auto item = sheetAction->buttonItem();
    EXPECT_EQ(item->customView(), button);
    EXPECT_EQ(sheetAction->buttonItem(), item);

    // A new button drops the item that wraps the old one.
    const auto replacement = UIButton::buttonWithType(UIButtonTypeCustom);
    sheetAction->setButton(replacement);
    EXPECT_EQ(sheetAction->button(), replacement);
    EXPECT_EQ(sheetAction->buttonItem()->customView(), replacement);

    // An item showing another view stays.
    const auto custom = UIBarButtonItem::make(UIView::make());
    sheetAction->setButtonItem(custom);
    sheetAction->setButton(UIButton::buttonWithType(UIButtonTypeCustom));
    EXPECT_EQ(sheetAction->buttonItem(), custom);

    // A factory answering null leaves nothing held, so the next request asks again.
    const auto action = ZVActionSheetAction::make("A", nullptr);
    int asked = 0;
    action->setButtonBlock([&asked]() -> std::shared_ptr<UIButton> {
        return ++asked == 1 ? nullptr : UIButton::buttonWithType(UIButtonTypeCustom);
    });
    EXPECT_EQ(action->button(), nullptr);
    EXPECT_NE(action->button(), nullptr);
    // One call for each request: the first got null, which was not kept, and the second got a
    // button.
    EXPECT_EQ(asked, 2);
}

// The action's end counts as a dismissal, and it too waits for the next turn.
TEST_F(ZVActionSheetActionTest, DestroyingTheActionDismissesItsSheetOnTheNextTurn) {
    // Held weakly from the start, so that this test does not keep the sheet alive itself.
    std::weak_ptr<UIAlertController> weakSheet =
        showShown(ZVMakeActionList({makeAction("A")}), anchor);
    std::weak_ptr<ZVActionSheetAction> weakAction = sheetAction;
    // The recorded presentation holds a strong pointer to the sheet and would prevent its expiry.
    presenter->presentations.clear();
    // This drops the last strong reference, so the action is destroyed here. The dismissal it
    // leaves on the queue has to work without it.
    sheetAction.reset();
    EXPECT_TRUE(weakAction.expired());
    // Must hold before going on, because the next line dereferences the locked pointer.
    ASSERT_FALSE(weakSheet.expired());
    EXPECT_EQ(weakSheet.lock()->presentingViewController(), presenter);
    runTurn();
    EXPECT_TRUE(weakSheet.expired()); // dismissed and let go of by everyone
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(ZVActionSheetActionTest, NothingIsKeptAliveOnceTheApplicationLetsGo) {
    // The anchor is the action's own item, so action, item and sheet can all reach one another. A
    // strong cycle among them would keep one of the weak pointers below from expiring.
    std::weak_ptr<UIAlertController> weakSheet =
        showShown(ZVMakeActionList({makeAction("A")}), sheetAction->buttonItem());
    std::weak_ptr<ZVActionSheetAction> weakAction = sheetAction;
    std::weak_ptr<ZVActionController> weakController = controller;
    std::weak_ptr<ListeningPresenter> weakPresenter = presenter;
    sheetAction.reset();
    controller.reset();
    presenter.reset();
    // The sheet was still up when its owners went, so its deferred dismissal has to run before the
    // checks.
    runAll();
    EXPECT_TRUE(weakController.expired());
    EXPECT_TRUE(weakPresenter.expired());
    EXPECT_TRUE(weakSheet.expired());
    EXPECT_TRUE(weakAction.expired());
}

} // namespace
