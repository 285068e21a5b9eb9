/*
 * Exercises the action controller against a presenter that records what it is asked to present.
 * The path runs from the full list of actions, through their conditions, to the available list,
 * and from there to the sheet of the More action. Setting the action object is what normally runs
 * the conditions, so tests set the list first and the object after it. Some of the platform's work
 * waits on the main queue: checks before runAll see the state within the current turn, and checks
 * after it see the settled state.
 */
#include "ActionsTestSupport.h"

#include <ZVUIUtil/Actions/ZVActionController.h>
#include <ZVUIUtil/Actions/ZVDynamicTitleAction.h>
#include <ZVUIUtil/Actions/ZVPopoverAction.h>

#include <type_traits>

namespace {

using namespace actions_test;

// Both members are shared pointers, so a test can drop them and see what stays alive.
class ZVActionControllerTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        // The presenter comes first because the controller receives it as its delegate.
        presenter = NSObject::make<Presenter>();
        controller = ZVActionController::make(presenter);
    }

    // An action whose condition counts its calls.
    std::shared_ptr<ZVAction> counted(const char* title, std::optional<bool> allowed,
                                      std::shared_ptr<int> count) {
        // With no answer given, the action gets no condition at all. That is a different case from
        // a condition answering false, and it leaves the count alone.
        auto action = ZVAction::make(title, nullptr);
        if (allowed)
            action->setConditionBlock([count, answer = *allowed](const auto&) {
                // The count is shared by pointer, so several actions can add to one total.
                ++*count;
                return answer;
            });
        return action;
    }

    std::shared_ptr<Presenter> presenter;
    std::shared_ptr<ZVActionController> controller;
};

// Both lists are null at first, not empty, so a reader of either must check before dereferencing.
TEST_F(ZVActionControllerTest, StartsWithItsDelegateOnly) {
    EXPECT_EQ(controller->delegate(), presenter);
    EXPECT_EQ(controller->actionObject(), nullptr);
    EXPECT_EQ(controller->allActions(), nullptr);
    EXPECT_EQ(controller->availableActions(), nullptr);
}

// Of A (no condition), B (true), C (false) and D (true), only B and D are kept. Three conditions
// run, those of B, C and D, so the count is 3. A is left out without being asked: an action with
// no condition is not allowed.
TEST_F(ZVActionControllerTest, ReloadKeepsAllowedActionsInOrderAndRegistersOnlyThem) {
    const auto count = std::make_shared<int>(0);
    const auto a = counted("A", std::nullopt, count);
    const auto b = counted("B", true, count);
    const auto c = counted("C", false, count);
    const auto d = counted("D", true, count);
    // C already belongs to another controller. Being turned down must leave that tie as it is,
    // while B and D, which are kept, move to the controller under test.
    const auto earlier = ZVActionController::make(nullptr);
    c->setController(earlier);
    controller->setAllActions(ZVMakeActionList({a, b, c, d}));
    EXPECT_EQ(controller->availableActions(), nullptr); // setting the list does not reload
    controller->setActionObject(std::make_shared<NSObject>());
    ASSERT_TRUE(controller->availableActions());
    EXPECT_EQ(*controller->availableActions(), (std::vector<std::shared_ptr<ZVAction>>{b, d}));
    EXPECT_EQ(*count, 3);
    EXPECT_EQ(b->controller(), controller);
    EXPECT_EQ(d->controller(), controller);
    EXPECT_EQ(a->controller(), nullptr);
    EXPECT_EQ(c->controller(), earlier);
}

// The one-argument setter reloads even when the object is the one already set. A null object runs
// no condition, even when a reload is asked for.
TEST_F(ZVActionControllerTest, WhenSettingTheObjectReloads) {
    const auto count = std::make_shared<int>(0);
    const auto object = std::make_shared<NSObject>();
    struct Case {
        const char* name;
        std::shared_ptr<NSObject> object;
        std::optional<bool> reload; // none: setActionObject(object)
        // How often the single condition must run. Zero also means that the available list must be
        // the one held before the call.
        int conditionCalls;
    };
    const Case cases[] = {
        {"object", object, std::nullopt, 1}, {"same object again", object, std::nullopt, 1},
        {"object, reload", object, true, 1}, {"object, no reload", object, false, 0},
        {"null", nullptr, std::nullopt, 0},  {"null, reload", nullptr, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller->setAllActions(ZVMakeActionList({counted("B", true, count)}));
        // Setting the full list does not reload, so this may still be the list that an earlier
        // case left behind. The count is cleared next so that it covers the setter alone.
        const auto before = controller->availableActions();
        *count = 0;
        if (c.reload)
            controller->setActionObject(c.object, *c.reload);
        else
            controller->setActionObject(c.object);
        EXPECT_EQ(controller->actionObject(), c.object);
        EXPECT_EQ(*count, c.conditionCalls);
        if (c.conditionCalls == 0) {
            EXPECT_EQ(controller->availableActions(), before);
        }
    }
    // The last case left the object null and the available list filled. A direct reload still
    // takes effect then: with no full list, the available one becomes null.
    controller->setAllActions(nullptr);
    controller->reloadActions();
    EXPECT_EQ(controller->availableActions(), nullptr);
}

TEST_F(ZVActionControllerTest, ConditionsSeeTheControllerAndItsObject) {
    const auto object = std::make_shared<NSObject>();
    std::shared_ptr<NSObject> seen;
    auto action = ZVAction::make("A", nullptr);
    // The condition reads the object back through the controller it is handed. It must find the
    // new one, so the controller has to store the object before it runs the conditions.
    action->setConditionBlock([&seen](const auto& c) {
        seen = c ? c->actionObject() : nullptr;
        return true;
    });
    controller->setAllActions(ZVMakeActionList({action}));
    controller->setActionObject(object);
    EXPECT_EQ(seen, object);
}

// Follows the More action from its first request, through a tap that shows the sheet, to its
// release.
TEST_F(ZVActionControllerTest, MoreActionIsMadeOnceAndShowsTheAvailableActions) {
    auto more = controller->moreAction();
    ASSERT_TRUE(more);
    EXPECT_EQ(controller->moreAction(), more);
    EXPECT_EQ(more->controller(), controller);
    EXPECT_EQ(more->title(), std::nullopt);
    EXPECT_EQ(more->icon(), nullptr);
    // The More action is allowed with a null controller as well, unlike a plain action that has no
    // condition.
    EXPECT_TRUE(more->isAllowedForController(nullptr));
    EXPECT_TRUE(more->isAllowedForController(controller));

    // This answers a different action with no controller. Tying the action to the controller
    // happens in moreAction, so code that calls this directly must not count on it.
    const auto created = controller->createMoreAction();
    EXPECT_NE(created, more);
    EXPECT_EQ(created->controller(), nullptr);

    // Hidden is not allowed, so the sheet lists Play and Share and then the added Cancel entry.
    controller->setAllActions(ZVMakeActionList(
        {makeAction("Play"), makeAction("Hidden", nullptr, false), makeAction("Share")}));
    controller->setActionObject(std::make_shared<NSObject>());
    const auto button = more->button();
    // The tap makes the button the sender, and the sender becomes both the presenting button and
    // the view that the sheet's popover points at.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    const auto sheet = more->alertController();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(titles(*sheet), (std::vector<std::optional<std::string>>{"Play", "Share", "Cancel"}));
    EXPECT_EQ(sheet->presentingViewController(), presenter);
    EXPECT_EQ(more->presentingButton(), button);
    EXPECT_EQ(sheet->popoverPresentationController()->sourceView(), button);

    // The callback holds the More action weakly.
    std::weak_ptr<ZVActionSheetAction> weakMore = more;
    // This copy of the callback outlives the action, so it can still be called once the two
    // owners, the local pointer and the controller, have let go.
    const auto callback = more->actionBlock();
    more.reset();
    controller->setMoreAction(nullptr);
    // The sheet is still held by this test, so the expiry also shows that the sheet does not own
    // the action.
    EXPECT_TRUE(weakMore.expired());
    callback(controller, button); // gone: nothing happens
}

TEST_F(ZVActionControllerTest, PresentAvailableActionsAnswersTheSheetPresentedOrNot) {
    controller->setAllActions(ZVMakeActionList({makeAction("Play")}));
    controller->setActionObject(std::make_shared<NSObject>());
    const auto view = UIView::make(CGRectMake(0, 0, 10, 10));
    // The answer is the sheet that the More action now holds as its current one.
    const auto first = controller->presentAvailableActionsFromView(view);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, controller->moreAction()->alertController());
    EXPECT_EQ(first->presentingViewController(), presenter);
    EXPECT_EQ(first->popoverPresentationController()->sourceView(), view);
    runAll();

    controller->setDelegate(nullptr);
    // With no delegate nobody can present, yet a sheet is made and answered. A non-null answer
    // therefore does not mean that the sheet is on screen.
    const auto second = controller->presentAvailableActionsFromView(view);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->presentingViewController(), nullptr);
    runAll();
    EXPECT_EQ(first->presentingViewController(), nullptr); // replaced while shown

    // A replaced More action without a callback makes nothing.
    controller->setMoreAction(ZVActionSheetAction::make("Mine", nullptr));
    EXPECT_EQ(controller->presentAvailableActionsFromView(view), nullptr);
}

// Records the order in which the controller visits actions.
struct Visits {
    // The recording actions of a test share one log, so the order of calls across different
    // actions can be compared.
    std::vector<std::string> log;
};
// Wraps any action class whose constructor takes a key, a title and a callback. The name serves as
// the title and also marks the log entries.
template <class Base> class Recording : public Base {
public:
    // The base is initialised before the members, so it receives its copy of the name before name_
    // takes the string by move.
    Recording(NSObject::MakeKey key, std::string name, std::shared_ptr<Visits> visits)
        : Base(key, name, nullptr), name_(std::move(name)), visits_(std::move(visits)) {}

protected:
    // Answers true: the recording action offers the operation.
    bool record(const char* what) {
        // The inner sum makes a std::string first, because two C strings cannot be added. For the
        // action "popover" the entry reads "updatePopover popover".
        visits_->log.push_back(what + (" " + name_));
        return true;
    }
    std::string name_;
    std::shared_ptr<Visits> visits_;
};
// Overrides the action sheet pair alone; a call to a popover operation reaches the inherited one
// and leaves no entry.
class RecordingSheet : public Recording<ZVActionSheetAction> {
public:
    using Recording::Recording;
    bool updateActionSheet() override { return record("updateActionSheet"); }
    bool dismissActionSheet() override { return record("dismissActionSheet"); }
};
// The counterpart for popovers. Its sheet operations are the inherited ones, so they leave no
// entry either.
class RecordingPopover : public Recording<ZVPopoverAction> {
public:
    using Recording::Recording;
    bool updatePopover() override { return record("updatePopover"); }
    bool dismissPopover() override { return record("dismissPopover"); }
};
// Offers both operations: the action sheet ones are chosen.
class RecordingBoth : public RecordingSheet {
public:
    using RecordingSheet::RecordingSheet;
    // If the controller tried both kinds, these two would add entries to the log. Their absence
    // shows that it stops once the sheet operation answers true.
    bool updatePopover() override { return record("updatePopover"); }
    bool dismissPopover() override { return record("dismissPopover"); }
};

// Visits follow the order of the available list, and the More action comes last.
TEST_F(ZVActionControllerTest, UpdateAndDismissVisitAvailableActionsThenTheMoreAction) {
    auto visits = std::make_shared<Visits>();
    const auto sheet = NSObject::make<RecordingSheet>("sheet", visits);
    const auto popover = NSObject::make<RecordingPopover>("popover", visits);
    const auto both = NSObject::make<RecordingBoth>("both", visits);
    // This action gets no condition, so a reload does not let it through.
    const auto hidden = NSObject::make<RecordingPopover>("hidden", visits);
    const auto more = NSObject::make<RecordingSheet>("more", visits);
    for (const auto& a : std::vector<std::shared_ptr<ZVAction>>{sheet, popover, both})
        a->setConditionBlock([](const auto&) { return true; });
    // The full list differs from the available one in order and in content: hidden is in this list
    // only. Its absence from the log shows that visits go by the available list.
    controller->setAllActions(
        ZVMakeActionList({popover, makeAction("plain"), hidden,
                          ZVDynamicTitleAction::make("dynamic", nullptr), sheet, both}));
    controller->setActionObject(std::make_shared<NSObject>());
    // Replaces by hand what the reload has just made. The plain and dynamic actions offer neither
    // operation, so they are passed over without an entry.
    controller->setAvailableActions(ZVMakeActionList(
        {popover, makeAction("plain"), makeAction<ZVDynamicTitleAction>("dynamic"), sheet, both}));
    // The More action stands outside both lists, so the controller has to visit it separately.
    controller->setMoreAction(more);

    controller->updateActionSheetsAndPopovers();
    EXPECT_EQ(visits->log,
              (std::vector<std::string>{"updatePopover popover", "updateActionSheet sheet",
                                        "updateActionSheet both", "updateActionSheet more"}));
    visits->log.clear();
    controller->dismissActionSheetsAndPopovers();
    EXPECT_EQ(visits->log,
              (std::vector<std::string>{"dismissPopover popover", "dismissActionSheet sheet",
                                        "dismissActionSheet both", "dismissActionSheet more"}));
}

// Any kind of action offers an optional operation by overriding it, with no other declaration.
class RecordingPlain : public Recording<ZVAction> {
public:
    using Recording::Recording;
    // The inherited sheet operations answer false, which is what leads the controller on to these.
    bool updatePopover() override { return record("updatePopover"); }
    bool dismissPopover() override { return record("dismissPopover"); }
};

TEST_F(ZVActionControllerTest, AnyActionOffersAnOptionalOperationByOverridingIt) {
    // A member pointer has the type of the class that declares the member. This fails to build if
    // updatePopover moves to a base of ZVAction, or if its signature changes.
    static_assert(std::is_same_v<decltype(&ZVAction::updatePopover), bool (ZVAction::*)()>);
    auto visits = std::make_shared<Visits>();
    const auto plain = NSObject::make<RecordingPlain>("plain", visits);
    plain->setConditionBlock([](const auto&) { return true; });
    controller->setAllActions(ZVMakeActionList({plain}));
    controller->setActionObject(std::make_shared<NSObject>());
    controller->updateActionSheetsAndPopovers();
    controller->dismissActionSheetsAndPopovers();
    EXPECT_EQ(visits->log,
              (std::vector<std::string>{"updatePopover plain", "dismissPopover plain"}));

    // Each operation answers whether the action offers it; the defaults do nothing.
    struct Case {
        std::shared_ptr<ZVAction> action;
        // One expected answer for each pair: update and dismiss must agree.
        bool sheet, popover;
    };
    // None of these actions has anything on screen, yet S and P answer true for their own kind.
    // The answer says that the operation is offered, not that it had work to do.
    for (const auto& c : {Case{ZVAction::make("A", nullptr), false, false},
                          Case{ZVDynamicTitleAction::make("D", nullptr), false, false},
                          Case{ZVActionSheetAction::make("S", nullptr), true, false},
                          Case{ZVPopoverAction::make("P", nullptr), false, true}}) {
        SCOPED_TRACE(*c.action->title());
        EXPECT_EQ(c.action->updateActionSheet(), c.sheet);
        EXPECT_EQ(c.action->dismissActionSheet(), c.sheet);
        EXPECT_EQ(c.action->updatePopover(), c.popover);
        EXPECT_EQ(c.action->dismissPopover(), c.popover);
    }
}

// A view controller is the delegate of its action controller as it stands: UIViewController's
// presentViewController serves as the delegate's.
class PlayerViewController : public UIViewController, public ZVActionControllerDelegate {
public:
    using UIViewController::UIViewController;
};
// The class body defines nothing but constructors, so this fails to build if the delegate gains a
// pure virtual member that UIViewController does not satisfy.
static_assert(!std::is_abstract_v<PlayerViewController>);

TEST_F(ZVActionControllerTest, AViewControllerIsItsOwnDelegate) {
    const auto player = NSObject::make<PlayerViewController>();
    // The player is the delegate and the presenter at once, so the fixture's own presenter plays
    // no part here.
    const auto own = ZVActionController::make(player);
    own->setAllActions(ZVMakeActionList({makeAction("Play")}));
    own->setActionObject(std::make_shared<NSObject>());
    const auto sheet = own->presentAvailableActionsFromView(UIView::make());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->presentingViewController(), player);
    EXPECT_EQ(player->presentedViewController(), sheet);
    runAll();

    // Its own calls of presentViewController need no qualification.
    player->dismissViewControllerAnimated(false, nullptr);
    // The sheet was dismissed first because a view controller presents one other at a time.
    const auto other = UIViewController::make();
    player->presentViewController(other, false, nullptr);
    EXPECT_EQ(other->presentingViewController(), player);
}

TEST_F(ZVActionControllerTest, UpdateRebuildsShownSheetsAndPopovers) {
    auto sheetAction = makeAction<ZVActionSheetAction>("Sheet");
    auto popoverAction = makeAction<ZVPopoverAction>("Popover");
    controller->setAllActions(ZVMakeActionList({sheetAction, popoverAction}));
    controller->setActionObject(std::make_shared<NSObject>());
    const auto content = UIViewController::make();
    popoverAction->showViewController(content, popoverAction->button());
    runAll();
    // Forgets the first presentation, so that the count below covers the update alone.
    presenter->presentations.clear();
    controller->updateActionSheetsAndPopovers();
    // The sheet action has shown nothing, so the single new presentation is the popover's. It
    // carries the same content controller as before: the popover is made anew, its content is not.
    ASSERT_EQ(presenter->presentations.size(), 1u);
    EXPECT_EQ(presenter->presentations[0].viewController, content);
}

TEST_F(ZVActionControllerTest, PrepareForReuseDismissesEverythingAndForgetsDelegateAndObject) {
    auto sheetAction = makeAction<ZVActionSheetAction>("Sheet");
    auto popoverAction = makeAction<ZVPopoverAction>("Popover");
    auto plain = makeAction("Plain");
    controller->setAllActions(ZVMakeActionList({sheetAction, popoverAction, plain}));
    controller->setActionObject(std::make_shared<NSObject>());
    // Both lists are remembered here because preparing for reuse must leave them in place.
    const auto available = controller->availableActions();
    const auto all = controller->allActions();

    const auto content = UIViewController::make();
    popoverAction->showViewController(content, nullptr);
    runAll();
    sheetAction->showActionSheetWithActions(ZVMakeActionList({plain}), nullptr);
    runAll();
    const auto sheet = sheetAction->alertController();
    const auto more = controller->moreAction();
    // Gives the More action a current sheet without presenting it, so there is one to forget here
    // too.
    more->setAlertController(UIAlertController::alertControllerWithTitle(
        std::nullopt, std::nullopt, UIAlertControllerStyleActionSheet));

    // Drops what belongs to one use, the delegate, the object and the current sheets, and keeps
    // the actions with their registration. The same actions can then serve the next object.
    controller->prepareForReuse();
    EXPECT_EQ(controller->delegate(), nullptr);
    EXPECT_EQ(controller->actionObject(), nullptr);
    EXPECT_EQ(controller->availableActions(), available);
    EXPECT_EQ(controller->allActions(), all);
    EXPECT_EQ(plain->controller(), controller);
    EXPECT_EQ(sheetAction->alertController(), nullptr);
    EXPECT_EQ(more->alertController(), nullptr);
    // The sheets stopped being current within the call above. That they have left the screen is
    // checked only after the queue has drained.
    runAll();
    EXPECT_EQ(content->presentingViewController(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    presenter->presentations.clear();
    // Between uses a sheet can still be made, but the former presenter is not asked to show it.
    const auto unshown = controller->presentAvailableActionsFromView(UIView::make());
    ASSERT_TRUE(unshown);
    EXPECT_EQ(unshown->presentingViewController(), nullptr);
    EXPECT_TRUE(presenter->presentations.empty());

    // Reuse: a new delegate and object.
    controller->setDelegate(presenter);
    // Setting the object runs the conditions again for the new use.
    controller->setActionObject(std::make_shared<NSObject>());
    EXPECT_EQ(
        controller->presentAvailableActionsFromView(UIView::make())->presentingViewController(),
        presenter);
}

// The call needs neither a delegate nor an earlier request for the More action.
TEST_F(ZVActionControllerTest, PrepareForReuseMakesTheMoreActionIfNeeded) {
    const auto fresh = ZVActionController::make(nullptr);
    fresh->prepareForReuse();
    EXPECT_TRUE(fresh->moreAction());
    EXPECT_EQ(fresh->moreAction()->controller(), fresh);
}

// Goes through a shown sheet, a refused one, a popover and an update, then drops its strong
// references. A cycle among controller, actions, sheet and presenter would leave one of the weak
// pointers unexpired.
TEST_F(ZVActionControllerTest, NothingIsKeptAliveOnceTheApplicationLetsGo) {
    auto sheetAction = makeAction<ZVActionSheetAction>("Sheet");
    auto popoverAction = makeAction<ZVPopoverAction>("Popover");
    controller->setAllActions(ZVMakeActionList({sheetAction, popoverAction, makeAction("Plain")}));
    controller->setActionObject(std::make_shared<NSObject>());
    auto more = controller->moreAction();
    more->buttonItem()->tap();
    runAll();
    auto sheet = more->alertController();
    sheetAction->buttonItem()->tap(); // refused: the presenter shows the More sheet
    popoverAction->showViewController(UIViewController::make(), popoverAction->buttonItem());
    runAll();
    controller->updateActionSheetsAndPopovers();
    runAll();

    // The weak pointers have to be taken before the resets, while there is still something to take
    // them from.
    std::weak_ptr<ZVActionController> weakController = controller;
    std::weak_ptr<Presenter> weakPresenter = presenter;
    std::weak_ptr<ZVAction> weakSheetAction = sheetAction, weakPopoverAction = popoverAction,
                            weakMore = more;
    std::weak_ptr<UIAlertController> weakSheet = sheet;
    sheetAction.reset();
    popoverAction.reset();
    sheet.reset();
    more.reset();
    controller.reset();
    presenter.reset();
    // Work still waiting on the queue can hold objects, so it is drained before the expiry checks.
    runAll();
    for (const auto* weak : {&weakSheetAction, &weakPopoverAction, &weakMore})
        EXPECT_TRUE(weak->expired());
    EXPECT_TRUE(weakController.expired());
    EXPECT_TRUE(weakPresenter.expired());
    EXPECT_TRUE(weakSheet.expired());
}

} // namespace
