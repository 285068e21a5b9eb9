/*
 * Exercises the UIKit-style layer: the main queue, controls, views, toolbars, view controller
 * presentation, action sheets, localized strings and the class registry. Presentations and
 * animated dismissals finish in blocks on the main queue, so tests check the state, run one turn
 * and check again. Objects are made through factories that put them in a std::shared_ptr, and many
 * tests check who keeps whom alive. The queue, device and bundle are shared by the whole process,
 * and the fixture resets them around each test.
 */
#include <ZVUIUtil/Platform/DispatchQueue.h>
#include <ZVUIUtil/Platform/NSBundle.h>
#include <ZVUIUtil/Platform/NSClass.h>
#include <ZVUIUtil/Platform/UIAlertController.h>
#include <ZVUIUtil/Platform/UIButton.h>
#include <ZVUIUtil/Platform/UIDevice.h>
#include <ZVUIUtil/Platform/UIToolbar.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Blocks often capture a test's locals by reference. A test must run such blocks before it
// returns, because TearDown drains the queue when those locals are already gone.
class InterfaceTest : public ::testing::Test {
protected:
    // Starts from an empty queue, so that the counts of pending and executed blocks belong to the
    // test alone.
    void SetUp() override { dispatch_main_queue_run_until_empty(); }
    void TearDown() override {
        dispatch_main_queue_run_until_empty();
        // BundleStringsDeviceAndClasses expects to find the TV idiom, so a test that changes it
        // relies on this reset.
        UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomTV);
        NSBundle::mainBundle()->removeAllLocalizedStrings();
    }
};

TEST_F(InterfaceTest, MainQueueRunsInOrderOneTurnAtATime) {
    std::vector<int> ran;
    // The inner block is queued only while the first one runs, so it belongs to the next turn even
    // though the queue is being emptied at that moment.
    dispatch_async(dispatch_get_main_queue(), [&] {
        ran.push_back(1);
        dispatch_async(dispatch_get_main_queue(), [&] { ran.push_back(3); });
    });
    dispatch_async(dispatch_get_main_queue(), [&] { ran.push_back(2); });
    // A null queue and a null block are both ignored: 0 never appears in ran, and only two blocks
    // are pending.
    dispatch_async(nullptr, [&] { ran.push_back(0); });
    dispatch_async(dispatch_get_main_queue(), nullptr);
    EXPECT_EQ(dispatch_main_queue_pending(), 2u);
    // One turn runs the blocks that were queued when it began, 1 and 2, and returns their number.
    // Block 3 is left for the next call, which therefore returns 1.
    EXPECT_EQ(dispatch_main_queue_run_turn(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(dispatch_main_queue_run_until_empty(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// Records who sent each action. It holds the senders strongly, while a control holds its targets
// weakly, so a button and its target do not keep each other alive.
class Target : public NSObject {
public:
    void hit(const std::shared_ptr<NSObject>& sender) { senders.push_back(sender); }
    std::vector<std::shared_ptr<NSObject>> senders;
};

TEST_F(InterfaceTest, ControlsSendToLiveTargetsForTheirEvents) {
    const auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    auto target = std::make_shared<Target>();
    auto gone = std::make_shared<Target>();
    // The string is the name that actionsForTarget reports; the member pointer is what gets
    // called.
    button->addTarget(target, makeSelector<Target>("hit:", &Target::hit),
                      UIControlEventTouchUpInside);
    button->addTarget(gone, makeSelector<Target>("hit:", &Target::hit),
                      UIControlEventTouchUpInside);
    // Registered for another event, so "other:" must appear neither in the lookup nor in the send
    // for touch-up-inside below.
    button->addTarget(target, makeSelector<Target>("other:", &Target::hit), 1);
    std::weak_ptr<Target> weakGone = gone;
    gone.reset();
    EXPECT_TRUE(weakGone.expired()); // held weakly
    // The expired target has dropped out, and the live one is listed once although it was added
    // twice.
    EXPECT_EQ(button->allTargets(), std::vector<std::shared_ptr<NSObject>>{target});
    EXPECT_EQ(button->actionsForTarget(target, UIControlEventTouchUpInside),
              std::vector<std::string>{"hit:"});
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(target->senders.size(), 1u);
    EXPECT_EQ(target->senders[0], button);
}

// Objects that refer to themselves can only be made owned by a std::shared_ptr, an application's
// subclasses included: without a MakeKey, which only NSObject::make creates, no constructor is
// callable, so a view or view controller on the stack does not compile.
class AppView : public UIView {
public:
    // The key is passed on to the base class, which demands one too. The remaining parameters are
    // those given to NSObject::make.
    AppView(MakeKey key, int tag) : UIView(key, CGRectMake(0, 0, 10, 10)), tag(tag) {}
    const int tag;
};
// Builds its subviews before any std::shared_ptr owns it (the second added twice).
class SelfBuildingView : public UIView {
public:
    explicit SelfBuildingView(MakeKey key)
        : UIView(key), first(UIView::make()), second(UIView::make()) {
        // Nothing owns this object yet, so the children cannot be given a pointer to their parent.
        // They are recorded now and have their superview by the time NSObject::make returns.
        // Adding second again must not list it twice.
        addSubview(first);
        addSubview(second);
        addSubview(second);
        EXPECT_EQ(first->superview(), nullptr); // linked once made
    }
    const std::shared_ptr<UIView> first, second;
};
// Inherits the base constructors and with them the need for a MakeKey, so it cannot be built
// without one either.
class AppViewController : public UIViewController {
public:
    using UIViewController::UIViewController;
};
// If outside code could create a key, it could call any of the constructors directly and end up
// with an object that no std::shared_ptr owns.
static_assert(!std::is_default_constructible_v<NSObject::MakeKey>);
// These checks use the argument lists a caller would naturally try. Adding a constructor without a
// key to one of these classes breaks the build here.
static_assert(!std::is_constructible_v<UIView> && !std::is_constructible_v<UIView, CGRect>);
static_assert(!std::is_constructible_v<UIControl>);
static_assert(!std::is_constructible_v<UIButton, UIButtonType, CGRect>);
static_assert(!std::is_constructible_v<UIToolbar, CGRect>);
static_assert(!std::is_constructible_v<UIBarButtonItem, std::shared_ptr<UIView>>);
static_assert(!std::is_constructible_v<UIViewController>);
static_assert(!std::is_constructible_v<UIAlertController, std::optional<std::string>,
                                       std::optional<std::string>, UIAlertControllerStyle>);
static_assert(
    !std::is_constructible_v<UIPresentationController, std::shared_ptr<UIViewController>>);
static_assert(
    !std::is_constructible_v<UIPopoverPresentationController, std::shared_ptr<UIViewController>>);
static_assert(!std::is_constructible_v<AppView, int> &&
              !std::is_constructible_v<AppViewController>);
// The counterpart to the check above: with a key the same int is accepted, so AppView is refused
// for want of the key and not for a wrong argument.
static_assert(std::is_constructible_v<AppView, NSObject::MakeKey, int>);

TEST_F(InterfaceTest, SubclassesAreMadeOwnedAndReferToThemselves) {
    const auto parent = NSObject::make<AppView>(7);
    const auto child = NSObject::make<AppView>(8);
    EXPECT_EQ(parent->tag, 7);
    parent->addSubview(child);
    EXPECT_EQ(child->superview(), parent);
    const auto built = NSObject::make<SelfBuildingView>();
    // Subviews keep the order in which they were added, and the repeated second appears once.
    EXPECT_EQ(built->subviews(),
              (std::vector<std::shared_ptr<UIView>>{built->first, built->second}));
    EXPECT_EQ(built->first->superview(), built);
    EXPECT_EQ(built->second->superview(), built);
    child->addSubview(built->first); // moves out of the built view
    EXPECT_EQ(built->subviews(), std::vector<std::shared_ptr<UIView>>{built->second});

    const auto presenter = NSObject::make<AppViewController>();
    const auto presented = NSObject::make<AppViewController>();
    // The link back to the presenter needs a shared pointer to the presenter itself, and it is set
    // at once, before any turn runs.
    presenter->presentViewController(presented, false, nullptr);
    EXPECT_EQ(presented->presentingViewController(), presenter);
}

// Regression: a deep chain of views overflowed the stack when its root was destroyed.
TEST_F(InterfaceTest, DestroyingADeepViewChainDoesNotRecurse) {
    constexpr int kDepth = 100000;
    auto root = UIView::make();
    std::shared_ptr<UIView> kept, keptChild; // a view held elsewhere keeps its subtree
    // Each round wraps the chain in a new top view. After round d it has d + 1 views, so the loop
    // ends with 100000.
    for (int depth = 1; depth < kDepth; ++depth) {
        auto parent = UIView::make();
        parent->addSubview(root); // grows at the top: no ancestors to walk
        root = std::move(parent);
        // Round 50000 leaves a chain of 50001 views, and kept holds its top. Destroying the root
        // later has to take down the 49999 views above and stop there.
        if (depth == kDepth / 2) {
            kept = root;
            keptChild = root->subviews().front();
        }
    }
    std::weak_ptr<UIView> weakRoot = root;
    root.reset();
    EXPECT_TRUE(weakRoot.expired());
    // The parent is gone, so the link up must be cleared, while the kept view still has its own
    // child.
    EXPECT_EQ(kept->superview(), nullptr);
    ASSERT_EQ(kept->subviews().size(), 1u);
    EXPECT_EQ(kept->subviews().front(), keptChild);
    EXPECT_EQ(keptChild->superview(), kept);
    // kept still owns this child, so releasing it destroys nothing. The next reset then takes down
    // the lower chain of 50001 views, a second deep destruction.
    keptChild.reset();
    kept.reset();
}

TEST_F(InterfaceTest, ButtonStateValuesAndImageRect) {
    const auto button = NSObject::make<UIButton>(UIButtonTypeCustom, CGRectMake(0, 0, 20, 10));
    // No image is set, so the rectangle has no size and sits at the centre of the 20 x 10 bounds.
    EXPECT_EQ(button->imageRectForContentRect(button->bounds()), CGRectMake(10, 5, 0, 0));
    button->setTitle("Play", UIControlStateNormal);
    EXPECT_EQ(button->titleForState(4), "Play"); // falls back to the normal state
}

TEST_F(InterfaceTest, BarItemTapAndToolbarViews) {
    auto target = std::make_shared<Target>();
    const auto item = UIBarButtonItem::make();
    item->setTarget(target);
    item->setAction(makeSelector<Target>("hit:", &Target::hit));
    // The action receives the bar item as its sender.
    item->tap();
    ASSERT_EQ(target->senders.size(), 1u);
    EXPECT_EQ(target->senders[0], item);

    const auto custom = UIView::make(CGRectMake(0, 0, 60, 10));
    const auto customItem = UIBarButtonItem::make(custom);
    auto toolbar = UIToolbar::make(CGRectMake(0, 0, 300, 30));
    // An item has a button only while a toolbar shows it.
    EXPECT_EQ(item->_toolbarButton(), nullptr);
    toolbar->setItems({item, customItem});
    ASSERT_TRUE(item->_toolbarButton());
    // Items are laid out from the left at the toolbar's height of 30. A plain item takes
    // kItemWidth; one with a custom view takes that view's width, 60, and starts where the first
    // ends.
    EXPECT_EQ(item->_toolbarButton()->frame(), CGRectMake(0, 0, UIToolbar::kItemWidth, 30));
    EXPECT_EQ(customItem->_toolbarButton()->frame(), CGRectMake(UIToolbar::kItemWidth, 0, 60, 30));
    // The custom view is placed inside the item's button and not directly in the toolbar.
    EXPECT_EQ(custom->superview(), customItem->_toolbarButton());
    // Replacing the items must clear the link of the one left out, since that item lives on in
    // this test.
    toolbar->setItems({customItem});
    EXPECT_EQ(item->_toolbarButton(), nullptr);
    // The item outlives the toolbar, so destroying the toolbar has to clear the item's button.
    toolbar.reset();
    EXPECT_EQ(customItem->_toolbarButton(), nullptr);
}

// Logs the order of the calls. Rect and view are references that the popover reads back after the
// call, so assigning them moves the popover. The answer view is made once, so a test can compare
// pointers.
class Delegate : public UIPopoverPresentationControllerDelegate {
public:
    void prepareForPopoverPresentation(
        const std::shared_ptr<UIPopoverPresentationController>&) override {
        log.push_back("prepare");
    }
    void popoverPresentationController(const std::shared_ptr<UIPopoverPresentationController>&,
                                       CGRect& rect, std::shared_ptr<UIView>& view) override {
        log.push_back("reposition");
        rect = CGRectMake(1, 2, 3, 4);
        view = answer;
    }
    std::vector<std::string> log;
    std::shared_ptr<UIView> answer = UIView::make();
};

TEST_F(InterfaceTest, PresentationFinishesOnTheNextTurnAfterThePopoverIsPrepared) {
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated);
        const auto presenter = UIViewController::make();
        const auto presented = UIViewController::make();
        presented->setModalPresentationStyle(UIModalPresentationPopover);
        const auto delegate = std::make_shared<Delegate>();
        // Fetched before presenting so that the delegate is in place in time. A later check
        // confirms that this same object carried out the presentation.
        const auto popover = presented->popoverPresentationController();
        popover->setDelegate(delegate);
        bool completed = false;
        presenter->presentViewController(presented, animated, [&] {
            delegate->log.push_back("completion");
            completed = true;
        });
        // Both links are set at once, but the delegate and the completion wait for the next turn.
        // A transition coordinator exists in between only when the presentation is animated.
        EXPECT_EQ(presented->presentingViewController(), presenter);
        EXPECT_EQ(presenter->presentedViewController(), presented);
        EXPECT_EQ(presented->transitionCoordinator() != nullptr, animated);
        EXPECT_TRUE(delegate->log.empty());
        popover->containerViewDidLayoutSubviews(); // not shown yet: no repositioning
        EXPECT_TRUE(delegate->log.empty());
        // This single turn prepares the popover, calls the completion and drops the coordinator.
        dispatch_main_queue_run_turn();
        EXPECT_EQ(delegate->log, (std::vector<std::string>{"prepare", "completion"}));
        EXPECT_TRUE(completed);
        EXPECT_EQ(presented->transitionCoordinator(), nullptr);
        EXPECT_EQ(presented->presentationController(), popover);
        EXPECT_EQ(popover->presentationStyle(), UIModalPresentationPopover);

        // Now that the popover is shown, a layout asks the delegate and stores its rectangle and
        // view.
        popover->containerViewDidLayoutSubviews();
        EXPECT_EQ(popover->sourceRect(), CGRectMake(1, 2, 3, 4));
        EXPECT_EQ(popover->sourceView(), delegate->answer);

        // Busy presenter and already shown view controllers are refused.
        const auto another = UIViewController::make();
        // The presenter still shows a view controller, so this call changes nothing. The next line
        // tries the reverse, a free presenter with a view controller that is already presented.
        presenter->presentViewController(another, false, nullptr);
        UIViewController::make()->presentViewController(presented, false, nullptr);
        EXPECT_EQ(another->presentingViewController(), nullptr);
        EXPECT_EQ(presented->presentingViewController(), presenter);
    }
}

TEST_F(InterfaceTest, DismissalAtOnceOrOnTheNextTurn) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        const auto presenter = UIViewController::make();
        auto presented = UIViewController::make();
        presenter->presentViewController(presented, false, nullptr);
        // Finishes the presentation; a dismissal before this point would cancel it, as the end of
        // the test shows.
        dispatch_main_queue_run_turn();
        int completions = 0;
        // Called on the presented view controller, which closes itself. The call on the presenter
        // that follows finds it closing or already closed, so its completion is not run and the
        // count stays at 1.
        presented->dismissViewControllerAnimated(animated, [&] { ++completions; });
        presenter->dismissViewControllerAnimated(animated, [&] { ++completions; }); // ignored
        // Without animation everything is already undone here. With it, the links and a
        // coordinator remain until the next turn.
        if (animated) {
            EXPECT_EQ(presented->presentingViewController(), presenter);
            EXPECT_TRUE(presented->transitionCoordinator());
            dispatch_main_queue_run_turn();
        }
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(presented->presentingViewController(), nullptr);
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
        // After the dismissal neither the presenter nor the queue may still hold the view
        // controller, so dropping the last pointer here destroys it.
        std::weak_ptr<UIViewController> weak = presented;
        presented.reset();
        EXPECT_TRUE(weak.expired());
    }
    // A dismissal before the presentation finished cancels it.
    const auto presenter = UIViewController::make();
    const auto presented = UIViewController::make();
    bool completed = false;
    presenter->presentViewController(presented, true, [&] { completed = true; });
    // The block that finishes the presentation is still queued. When it runs it must neither call
    // the completion nor mark the presentation as finished.
    presenter->dismissViewControllerAnimated(false, nullptr);
    dispatch_main_queue_run_until_empty();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(presented->isPresentationFinished());
}

TEST_F(InterfaceTest, ActionSheetStyleAndCompactAdaptation) {
    struct Case {
        UIUserInterfaceIdiom idiom;
        UIUserInterfaceSizeClass sizeClass;
        UIModalPresentationStyle shownAs;
    };
    for (const auto& c : {Case{UIUserInterfaceIdiomPad, UIUserInterfaceSizeClassRegular,
                               UIModalPresentationPopover},
                          Case{UIUserInterfaceIdiomPad, UIUserInterfaceSizeClassCompact,
                               UIModalPresentationFullScreen},
                          Case{UIUserInterfaceIdiomTV, UIUserInterfaceSizeClassUnspecified,
                               UIModalPresentationOverFullScreen}}) {
        // Set before the sheet is made, because a sheet has a popover controller only on the pad.
        UIDevice::currentDevice()->setUserInterfaceIdiom(c.idiom);
        const auto presenter = UIViewController::make();
        // The size class is set on the presenter, and it decides the adaptation: on the pad,
        // compact width turns the popover into full screen.
        presenter->setTraitCollection(
            UITraitCollection::traitCollectionWithHorizontalSizeClass(c.sizeClass));
        const auto sheet = UIAlertController::alertControllerWithTitle(
            std::nullopt, std::nullopt, UIAlertControllerStyleActionSheet);
        // True for the compact pad case as well, where the popover controller exists although the
        // sheet is shown full screen.
        EXPECT_EQ(sheet->popoverPresentationController() != nullptr,
                  c.idiom == UIUserInterfaceIdiomPad);
        presenter->presentViewController(sheet, false, nullptr);
        EXPECT_EQ(sheet->presentationController()->presentationStyle(), c.shownAs);
    }
}

TEST_F(InterfaceTest, ChoosingAnEntryClosesTheSheetThenRunsItsHandler) {
    const auto presenter = UIViewController::make();
    const auto sheet = UIAlertController::alertControllerWithTitle(
        "Title", std::nullopt, UIAlertControllerStyleActionSheet);
    std::vector<std::string> log;
    const auto entry =
        UIAlertAction::actionWithTitle("A", UIAlertActionStyleDefault, [&](const auto& chosen) {
            // Runs inside the handler and proves the order: the sheet is already detached when its
            // action is called.
            EXPECT_EQ(sheet->presentingViewController(), nullptr);
            log.push_back(*chosen->title());
        });
    sheet->addAction(entry);
    // A null action is ignored, so only the entry and the untitled cancel action are counted.
    sheet->addAction(nullptr);
    sheet->addAction(
        UIAlertAction::actionWithTitle(std::nullopt, UIAlertActionStyleCancel, nullptr));
    EXPECT_EQ(sheet->actions().size(), 2u);
    EXPECT_FALSE(sheet->selectAction(entry)); // not shown
    presenter->presentViewController(sheet, true, nullptr);
    EXPECT_FALSE(sheet->selectAction(entry)); // still appearing
    dispatch_main_queue_run_turn();
    // The sheet is shown now, but an action that was never added to it is still refused.
    EXPECT_FALSE(sheet->selectAction(
        UIAlertAction::actionWithTitle("x", UIAlertActionStyleDefault, nullptr)));
    // Accepting a choice starts the closing; the handler waits for the next turn. Further choices
    // are refused meanwhile, so the handler runs once.
    EXPECT_TRUE(sheet->selectAction(entry));
    EXPECT_FALSE(sheet->selectAction(entry)); // closing
    EXPECT_TRUE(log.empty());
    dispatch_main_queue_run_turn();
    EXPECT_EQ(log, std::vector<std::string>{"A"});
}

TEST_F(InterfaceTest, BundleStringsDeviceAndClasses) {
    const auto bundle = NSBundle::mainBundle();
    // Strings added without a table name are found both without one and under "Localizable".
    bundle->addLocalizedStrings({{"Cancel", "Annuler"}}, std::nullopt);
    bundle->addLocalizedStrings({{"Done", "Fini"}}, "Other");
    struct Case {
        const char* key;
        std::optional<std::string> value;
        std::optional<std::string> table;
        const char* expected;
    };
    // A lookup searches only the table asked for. "Done" is in "Other" alone, so without a table
    // the caller's "Fallback" comes back; "Cancel" looked up in "Other" with no fallback value
    // gives the key itself.
    for (const auto& c : {Case{"Cancel", "", std::nullopt, "Annuler"},
                          Case{"Cancel", std::nullopt, "Localizable", "Annuler"},
                          Case{"Cancel", std::nullopt, "Other", "Cancel"},
                          Case{"Done", "Fallback", std::nullopt, "Fallback"},
                          Case{"Done", "", "Other", "Fini"}, Case{"Missing", "", "", "Missing"}})
        EXPECT_EQ(bundle->localizedStringForKey(c.key, c.value, c.table), c.expected);

    EXPECT_EQ(UIDevice::currentDevice()->userInterfaceIdiom(), UIUserInterfaceIdiomTV);

    const auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    EXPECT_EQ(NSClassFromString("ZVNoSuchClass"), nullptr);
    // An unknown class is null, and asking whether an object is of a null class answers false
    // instead of failing.
    EXPECT_FALSE(isKindOfClass(button.get(), NSClassFromString("ZVNoSuchClass")));
    // Registers UIControl under a second name. The button matches it as a subclass, while a plain
    // view and a null object do not.
    const auto controlClass = NSRegisterClass<UIControl>("ZVTestControl");
    EXPECT_EQ(NSClassFromString("ZVTestControl"), controlClass);
    EXPECT_TRUE(isKindOfClass(button.get(), controlClass));
    EXPECT_FALSE(isKindOfClass(UIView::make().get(), controlClass));
    EXPECT_FALSE(isKindOfClass(nullptr, controlClass));
    // TearDown does not touch the class registry, so the test takes its own name out again.
    NSUnregisterClass("ZVTestControl");
    EXPECT_EQ(NSClassFromString("ZVTestControl"), nullptr);
}

} // namespace
