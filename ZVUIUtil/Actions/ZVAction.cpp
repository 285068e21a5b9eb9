/*
 * Builds the controls that trigger an action and runs its callback when one is tapped. Custom
 * blocks take precedence over the default controls, and the controls hold the action weakly, so
 * something else must keep it alive.
 */
#include <ZVUIUtil/Actions/ZVAction.h>

std::shared_ptr<ZVAction> ZVAction::make(std::optional<std::string> title,
                                         std::shared_ptr<UIImage> icon) {
    return NSObject::make<ZVAction>(std::move(title), std::move(icon));
}

Selector ZVAction::buttonTappedSelector() {
    return makeSelector<ZVAction>("buttonTapped:", &ZVAction::buttonTapped);
}

std::shared_ptr<UIButton> ZVAction::button() {
    std::shared_ptr<UIButton> button;
    if (auto block = buttonBlock()) {
        button = block();
    } else {
        button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setImage(icon(), UIControlStateNormal);
        button->setTitle(title(), UIControlStateNormal);
    }
    // A block may return null, so the target is added only to a real button.
    if (button)
        button->addTarget(weak_from_this(), buttonTappedSelector(), UIControlEventTouchUpInside);
    return button;
}

std::shared_ptr<UIBarButtonItem> ZVAction::buttonItem() {
    if (auto block = buttonItemBlock()) {
        auto item = block();
        if (item) {
            // This replaces any target and action the block gave the item.
            item->setTarget(weak_from_this());
            item->setAction(buttonTappedSelector());
        }
        return item;
    }
    return UIBarButtonItem::make(button());
}

bool ZVAction::isAllowedForController(const std::shared_ptr<ZVActionController>& controller) {
    auto block = conditionBlock();
    return block ? block(controller) : false;
}

void ZVAction::buttonTapped(const std::shared_ptr<NSObject>& sender) {
    // The getter returns a copy, so the callback stays valid while it runs even if it replaces the
    // action's block.
    auto block = actionBlock();
    if (!block) return;
    block(controller(), sender);
}
