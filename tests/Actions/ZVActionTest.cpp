/*
 * Checks how an action turns a tap on one of its controls into a call of its callback with the
 * sender and the current controller. The tests set blocks on an action, take a button or bar
 * button item from it, fire the control by hand and read the logged calls. Actions hold their
 * controller weakly and controls hold their action weakly, so a test that needs one of them alive
 * must keep its own shared pointer.
 */
#include "ActionsTestSupport.h"

#include <ZVUIUtil/Actions/ZVAction.h>
#include <ZVUIUtil/Actions/ZVDynamicTitleAction.h>
#include <ZVUIUtil/Actions/ZVPopoverAction.h>
#include <ZVUIUtil/Platform/UIImage.h>

#include <type_traits>

namespace {

using namespace actions_test;

class ZVActionTest : public ActionsTest {};

// Actions and their controller register with each other by reference, so they can only be made
// owned by a std::shared_ptr: through their make functions or NSObject::make, which an
// application's subclass also goes through. A controller or action on the stack does not compile.
class ShareAction : public ZVAction {
public:
    // Passing the key on to the base is what lets make build this subclass. The closure copies the
    // service name, so the condition can still be asked once the parameter is gone: "mail" is not
    // empty, so the action is allowed.
    ShareAction(MakeKey key, std::string service) : ZVAction(key, "Share", nullptr) {
        setConditionBlock([service](const auto&) { return !service.empty(); });
    }
};
using Title = std::optional<std::string>;
using Icon = std::shared_ptr<UIImage>;
// is_constructible is also false for arguments that simply don't match, so these lists must follow
// the constructors' title and icon parameters to keep their meaning.
static_assert(!std::is_constructible_v<ZVAction, Title, Icon>);
static_assert(!std::is_constructible_v<ZVPopoverPresentationAction, Title, Icon>);
static_assert(!std::is_constructible_v<ZVActionSheetAction, Title, Icon>);
static_assert(!std::is_constructible_v<ZVPopoverAction, Title, Icon>);
static_assert(!std::is_constructible_v<ZVDynamicTitleAction, Title, Icon>);
static_assert(
    !std::is_constructible_v<ZVActionController, std::shared_ptr<ZVActionControllerDelegate>>);
static_assert(!std::is_constructible_v<ShareAction, std::string>);

TEST_F(ZVActionTest, ApplicationActionsAreMadeOwnedAndRegistered) {
    const auto controller = ZVActionController::make(nullptr);
    const auto share = NSObject::make<ShareAction>("mail");
    controller->setAllActions(ZVMakeActionList({share}));
    controller->setActionObject(std::make_shared<NSObject>());
    ASSERT_TRUE(controller->availableActions());
    EXPECT_EQ(controller->availableActions()->size(), 1u);
    EXPECT_EQ(share->controller(), controller);
    EXPECT_EQ(share->button()->allTargets(), std::vector<std::shared_ptr<NSObject>>{share});
}

TEST_F(ZVActionTest, StartsWithItsTitleAndIconOnly) {
    const auto icon = UIImage::make();
    const auto action = ZVAction::make("Play", icon);
    EXPECT_EQ(action->title(), "Play");
    EXPECT_EQ(action->icon(), icon);
    EXPECT_FALSE(action->isDestructive());
    EXPECT_FALSE(action->conditionBlock());
    EXPECT_FALSE(action->actionBlock());
    EXPECT_FALSE(action->buttonBlock());
    EXPECT_FALSE(action->buttonItemBlock());
    EXPECT_EQ(action->controller(), nullptr);
    EXPECT_EQ(ZVAction::make(std::nullopt, nullptr)->title(), std::nullopt);
}

TEST_F(ZVActionTest, IsAllowedFollowsTheCondition) {
    const auto controller = ZVActionController::make(nullptr);
    struct Case {
        std::optional<bool> condition;
        std::shared_ptr<ZVActionController> controller;
        bool allowed;
    };
    // Having no condition means refused, with or without a controller, while a null controller
    // alone is no ground for refusal: the fourth row is allowed.
    for (const auto& c : {Case{std::nullopt, controller, false}, Case{std::nullopt, nullptr, false},
                          Case{true, controller, true}, Case{true, nullptr, true},
                          Case{false, controller, false}}) {
        const auto action = makeAction("A", nullptr, c.condition);
        EXPECT_EQ(action->isAllowedForController(c.controller), c.allowed);
    }
    // The condition is given the controller asked about.
    std::shared_ptr<ZVActionController> seen;
    const auto action = ZVAction::make("A", nullptr);
    action->setConditionBlock([&](const auto& given) {
        seen = given;
        return true;
    });
    action->isAllowedForController(controller);
    EXPECT_EQ(seen, controller);
}

TEST_F(ZVActionTest, DefaultButtonShowsIconAndTitleOfThatMomentAndTapsTheAction) {
    const auto icon = UIImage::make();
    auto calls = std::make_shared<std::vector<Call>>();
    const auto action = makeAction("Play", calls);
    action->setIcon(icon);
    const auto first = action->button();
    // Changed between the two calls: the first button keeps "Play", because a button takes the
    // title when it is made, and the second gets "Pause".
    action->setTitle("Pause");
    const auto second = action->button();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->buttonType(), UIButtonTypeCustom);
    EXPECT_EQ(first->imageForState(UIControlStateNormal), icon);
    EXPECT_EQ(first->titleForState(UIControlStateNormal), "Play");
    EXPECT_EQ(second->titleForState(UIControlStateNormal), "Pause");
    for (const auto& button : {first, second}) {
        EXPECT_EQ(button->allTargets(), std::vector<std::shared_ptr<NSObject>>{action});
        EXPECT_EQ(button->actionsForTarget(action, UIControlEventTouchUpInside),
                  std::vector<std::string>{"buttonTapped:"});
    }
    second->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ(calls->at(0).sender, second);
    EXPECT_EQ(calls->at(0).controller, nullptr);
}

TEST_F(ZVActionTest, ButtonFactoryIsUsedAndWired) {
    auto calls = std::make_shared<std::vector<Call>>();
    const auto action = makeAction("Play", calls);
    const auto made = NSObject::make<UIButton>(UIButtonTypeSystem);
    // Returns a button the test also holds, so it can see what the action adds to it: the target,
    // but not the title.
    action->setButtonBlock([made] { return made; });
    EXPECT_EQ(action->button(), made);
    EXPECT_EQ(made->titleForState(UIControlStateNormal), std::nullopt); // the factory's as it is
    made->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(calls->size(), 1u);

    // A null from the factory is not replaced by the default button: button() passes it on, and
    // the bar button item is still made, with no custom view.
    action->setButtonBlock([] { return std::shared_ptr<UIButton>(); });
    EXPECT_EQ(action->button(), nullptr);
    EXPECT_EQ(action->buttonItem()->customView(), nullptr);
}

TEST_F(ZVActionTest, DefaultBarButtonItemWrapsANewButtonWhichIsTheSender) {
    auto calls = std::make_shared<std::vector<Call>>();
    const auto action = makeAction("Play", calls);
    const auto item = action->buttonItem();
    const auto button = std::dynamic_pointer_cast<UIButton>(item->customView());
    ASSERT_TRUE(button);
    // The item has no target of its own; its tap reaches the action through the wrapped button,
    // which is why the button is logged as sender.
    EXPECT_EQ(item->target(), nullptr);
    item->tap();
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ(calls->at(0).sender, button);
}

TEST_F(ZVActionTest, BarButtonItemFactoryGetsThisActionAsTargetAndTheItemIsTheSender) {
    auto calls = std::make_shared<std::vector<Call>>();
    const auto action = makeAction("Play", calls);
    const auto other = makeAction("Other", calls);
    // The factory sets a competing target and selector, so the checks below show that buttonItem()
    // overwrites both. Both actions write to the same log, but only this one gets a controller, so
    // the logged controller also tells which of them ran.
    action->setButtonItemBlock([other] {
        auto item = UIBarButtonItem::make();
        item->setTarget(other);
        item->setAction(makeSelector<ZVAction>("other:", &ZVAction::buttonTapped));
        return item;
    });
    const auto controller = ZVActionController::make(nullptr);
    action->setController(controller);
    const auto item = action->buttonItem();
    EXPECT_EQ(item->target(), action);
    EXPECT_EQ(item->action().name, "buttonTapped:");
    item->tap();
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ(calls->at(0).sender, item);
    EXPECT_EQ(calls->at(0).controller, controller);

    // Unlike a null button, a null item leaves nothing to return, so the result itself is null.
    action->setButtonItemBlock([] { return std::shared_ptr<UIBarButtonItem>(); });
    EXPECT_EQ(action->buttonItem(), nullptr);
}

TEST_F(ZVActionTest, TapWithoutCallbackDoesNothingAndAGoneControllerReadsNull) {
    const auto action = ZVAction::make("Play", nullptr);
    action->buttonTapped(nullptr); // no callback: nothing happens

    // Logs raw pointers because a shared pointer in the log would itself keep the controller alive
    // and the expiry check would fail.
    std::vector<std::pair<ZVActionController*, std::shared_ptr<NSObject>>> calls;
    action->setActionBlock(
        [&calls](const auto& c, const auto& s) { calls.emplace_back(c.get(), s); });
    auto controller = ZVActionController::make(nullptr);
    auto* const raw = controller.get();
    action->setController(controller);
    const auto sender = UIView::make();
    action->buttonTapped(sender);
    std::weak_ptr<ZVActionController> weakController = controller;
    // Drops the last owner. The callback still runs on the next tap, with null in place of the
    // controller.
    controller.reset();
    EXPECT_TRUE(weakController.expired()); // the action does not keep its controller
    action->buttonTapped(sender);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, raw);
    EXPECT_EQ(calls[1].first, nullptr);
    EXPECT_EQ(calls[1].second, sender);
}

TEST_F(ZVActionTest, ControlsDoNotKeepTheActionAlive) {
    auto calls = std::make_shared<std::vector<Call>>();
    auto action = makeAction("Play", calls);
    const auto button = action->button();
    const auto item = action->buttonItem();
    std::weak_ptr<ZVAction> weakAction = action;
    // Both controls are still held here, so the expiry shows that neither owns the action. The log
    // has its own owner and can be read afterwards.
    action.reset();
    EXPECT_TRUE(weakAction.expired());
    button->sendActionsForControlEvents(UIControlEventTouchUpInside); // gone target: skipped
    item->tap();
    EXPECT_TRUE(calls->empty());
}

} // namespace
