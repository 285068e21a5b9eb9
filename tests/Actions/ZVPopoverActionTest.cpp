/*
 * Drives popover actions against a recording presenter and a main queue that the tests run by hand
 * with runTurn() and runAll(). Showing a view controller presents it at once but anchors it only
 * when the queue runs, and dismissing queues the work, so several checks stand both before and
 * after a run. The action holds just the view controller shown last. A smaller group at the end
 * checks an action whose title a closure computes at each request.
 */
#include "ActionsTestSupport.h"

#include <ZVUIUtil/Actions/ZVDynamicTitleAction.h>
#include <ZVUIUtil/Actions/ZVPopoverAction.h>

namespace {

using namespace actions_test;

class ZVPopoverActionTest : public ActionsTest {
protected:
    // The action doesn't keep its controller, so the fixture has to hold it for as long as a test
    // needs to present.
    void SetUp() override {
        ActionsTest::SetUp();
        presenter = NSObject::make<Presenter>();
        controller = ZVActionController::make(presenter);
        action = ZVPopoverAction::make("Info", nullptr);
        action->setController(controller);
    }

    std::shared_ptr<Presenter> presenter;
    std::shared_ptr<ZVActionController> controller;
    std::shared_ptr<ZVPopoverAction> action;
    std::shared_ptr<UIButton> anchor =
        NSObject::make<UIButton>(UIButtonTypeCustom, CGRectMake(0, 0, 30, 30));
};

TEST_F(ZVPopoverActionTest, ShowsAPopoverThatThePlatformAnchorsAfterTheCallReturns) {
    const auto content = UIViewController::make();
    action->showViewController(content, anchor);
    EXPECT_EQ(content->modalPresentationStyle(), UIModalPresentationPopover);
    ASSERT_EQ(presenter->presentations.size(), 1u);
    EXPECT_TRUE(presenter->presentations[0].animated);
    EXPECT_FALSE(presenter->presentations[0].hadCompletion);
    EXPECT_EQ(content->presentingViewController(), presenter);
    EXPECT_EQ(action->presentingButton(), anchor);
    const auto popover = content->popoverPresentationController();
    EXPECT_EQ(popover->permittedArrowDirections(),
              UIPopoverArrowDirectionUp | UIPopoverArrowDirectionDown);
    EXPECT_EQ(popover->delegate(), action);
    EXPECT_EQ(popover->sourceView(), nullptr); // not yet anchored
    runAll();
    EXPECT_EQ(popover->sourceView(), anchor);
    EXPECT_EQ(popover->sourceRect(), CGRectMake(0, 0, 30, 30));
}

TEST_F(ZVPopoverActionTest, WithoutPresenterTheViewControllerIsHeldButNotShown) {
    action->setController(ZVActionController::make(nullptr)); // gone at once: no controller
    const auto content = UIViewController::make();
    action->showViewController(content, anchor);
    EXPECT_EQ(content->presentingViewController(), nullptr);
    EXPECT_EQ(content->popoverPresentationController()->delegate(), action);
    action->dismissPopover(); // held: a dismissal is queued and finds nothing shown
    EXPECT_EQ(dispatch_main_queue_pending(), 1u);
    runAll();
    EXPECT_TRUE(presenter->presentations.empty());
}

TEST_F(ZVPopoverActionTest, DismissPopover) {
    action->dismissPopover(); // nothing held: nothing queued
    EXPECT_EQ(dispatch_main_queue_pending(), 0u);

    auto content = UIViewController::make();
    action->showViewController(content, anchor);
    runAll();
    std::weak_ptr<UIViewController> weakContent = content;
    // From here the test no longer owns the view controller, so the weak pointer tells when the
    // action and the presentation have let go.
    content.reset();
    presenter->presentations.clear();
    // The first call gives up the action's hold and queues one dismissal; the view controller
    // stays presented until the turn runs. The second finds nothing held, so the count stays at 1.
    action->dismissPopover();
    action->dismissPopover(); // the second does nothing
    EXPECT_EQ(dispatch_main_queue_pending(), 1u);
    ASSERT_FALSE(weakContent.expired());
    EXPECT_EQ(weakContent.lock()->presentingViewController(), presenter);
    runTurn();
    EXPECT_TRUE(weakContent.expired()); // dismissed, and no longer held
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(action->presentingButton(), anchor);
}

TEST_F(ZVPopoverActionTest, ShowingASecondDoesNotDismissTheFirst) {
    const auto first = UIViewController::make();
    const auto second = UIViewController::make();
    action->showViewController(first, anchor);
    runAll();
    // Replaces the held view controller without touching the earlier presentation, so
    // dismissPopover() can no longer reach the first.
    action->showViewController(second, anchor);
    runAll();
    EXPECT_EQ(first->presentingViewController(), presenter);
    action->dismissPopover();
    runAll();
    EXPECT_EQ(first->presentingViewController(), presenter); // only the second was held
}

TEST_F(ZVPopoverActionTest, UpdateRepresentsOnlyForAnUnspecifiedSizeClass) {
    struct Case {
        UIUserInterfaceSizeClass sizeClass;
        bool represented;
    };
    for (const auto& c : {Case{UIUserInterfaceSizeClassUnspecified, true},
                          Case{UIUserInterfaceSizeClassCompact, false},
                          Case{UIUserInterfaceSizeClassRegular, false}}) {
        SCOPED_TRACE(c.sizeClass);
        presenter->setTraitCollection(
            UITraitCollection::traitCollectionWithHorizontalSizeClass(c.sizeClass));
        // Emptied for each row so that the counts below are exact: 1 is the showing alone, 2 is
        // the showing and then updatePopover() presenting again.
        presenter->presentations.clear();
        const auto content = UIViewController::make();
        action->showViewController(content, anchor);
        runAll();
        const auto popover = content->popoverPresentationController();
        // Spoils the arrow directions and the delegate: finding them restored proves that an
        // update prepares the popover anew, and a delegate still null proves that it was left
        // alone.
        popover->setPermittedArrowDirections(UIPopoverArrowDirectionAny);
        popover->setDelegate({});
        action->updatePopover();
        if (c.represented) {
            // Checked without running the queue, so the second presentation happens inside
            // updatePopover() itself.
            ASSERT_EQ(presenter->presentations.size(), 2u);
            EXPECT_EQ(presenter->presentations[1].viewController, content);
            EXPECT_FALSE(presenter->presentations[1].animated);
            EXPECT_FALSE(presenter->presentations[1].hadCompletion);
            EXPECT_EQ(content->transitionCoordinator(), nullptr);
            EXPECT_EQ(popover->permittedArrowDirections(),
                      UIPopoverArrowDirectionUp | UIPopoverArrowDirectionDown);
            EXPECT_EQ(popover->delegate(), action);
            EXPECT_EQ(content->modalPresentationStyle(), UIModalPresentationPopover);
        } else {
            EXPECT_EQ(presenter->presentations.size(), 1u);
            EXPECT_EQ(popover->delegate(), nullptr);
        }
        EXPECT_EQ(content->presentingViewController(), presenter);
        // Leaves nothing presented for the next row, and nothing held for the update after the
        // loop.
        action->dismissPopover();
        runAll();
    }
    action->updatePopover(); // nothing held
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(ZVPopoverActionTest, DestroyingTheActionDismissesItsPopoverOnTheNextTurn) {
    std::weak_ptr<UIViewController> weakContent;
    {
        auto content = UIViewController::make();
        weakContent = content;
        action->showViewController(content, anchor);
        runAll();
    }
    presenter->presentations.clear();
    std::weak_ptr<ZVPopoverAction> weakAction = action;
    // The destructor queues the dismissal instead of performing it, so the view controller
    // outlives the action by one turn. That the action expires at all also shows that the popover,
    // whose delegate it is, doesn't own it.
    action.reset();
    EXPECT_TRUE(weakAction.expired());
    EXPECT_FALSE(weakContent.expired());
    runTurn();
    EXPECT_TRUE(weakContent.expired());
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(ZVPopoverActionTest, NothingIsKeptAliveOnceTheApplicationLetsGo) {
    auto content = UIViewController::make();
    // Anchoring to the action's own button makes the action and the button refer to each other, a
    // loop that would keep both alive if every link were owning.
    action->showViewController(content, action->button());
    runAll();
    action->updatePopover();
    runAll();
    std::weak_ptr<UIViewController> weakContent = content;
    std::weak_ptr<ZVPopoverAction> weakAction = action;
    std::weak_ptr<Presenter> weakPresenter = presenter;
    std::weak_ptr<ZVActionController> weakController = controller;
    content.reset();
    action.reset();
    presenter.reset();
    controller.reset();
    // Runs the dismissal that the action's destruction queued; the view controller can be held
    // until then.
    runAll();
    EXPECT_TRUE(weakContent.expired());
    EXPECT_TRUE(weakAction.expired());
    EXPECT_TRUE(weakPresenter.expired());
    EXPECT_TRUE(weakController.expired());
}

class ZVDynamicTitleActionTest : public ActionsTest {};

TEST_F(ZVDynamicTitleActionTest, TitleComesFromTheClosureGivenTheController) {
    const auto action = ZVDynamicTitleAction::make("Stored", nullptr);
    EXPECT_EQ(action->title(), "Stored");

    std::vector<ZVActionController*> given;
    std::optional<std::string> answer = "Computed";
    action->setTitleBlock([&](const auto& controller) {
        given.push_back(controller.get());
        return answer;
    });
    EXPECT_EQ(action->title(), "Computed");
    const auto controller = ZVActionController::make(nullptr);
    action->setController(controller);
    EXPECT_EQ(action->button()->titleForState(UIControlStateNormal), "Computed");
    answer = std::nullopt;
    // A null answer is returned as it is, with no falling back to "Stored".
    EXPECT_EQ(action->title(), std::nullopt);
    // One entry for each request: title() before a controller was set, then button(), then title()
    // again. So making a button asks the closure once.
    EXPECT_EQ(given,
              (std::vector<ZVActionController*>{nullptr, controller.get(), controller.get()}));

    // A null or empty answer keeps the action out of sheets.
    const auto sheetAction = ZVActionSheetAction::make("More", nullptr);
    for (const auto& a : {std::optional<std::string>(), std::optional<std::string>("")}) {
        // Reaches the closure through its reference capture: the same action is offered first with
        // no title, then with an empty one.
        answer = a;
        sheetAction->showActionSheetWithActions(ZVMakeActionList({action}), nullptr);
        EXPECT_EQ(sheetAction->alertController()->actions().size(), 1u);
    }
}

} // namespace
