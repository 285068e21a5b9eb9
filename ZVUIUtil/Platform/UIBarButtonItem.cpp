/*
 * Makes bar items and routes their taps, a custom view taking precedence over the item's own
 * target and action.
 */
#include <ZVUIUtil/Platform/UIBarButtonItem.h>

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::make(std::shared_ptr<UIView> customView) {
    return NSObject::make<UIBarButtonItem>(std::move(customView));
}

void UIBarButtonItem::tap() {
    if (auto control = std::dynamic_pointer_cast<UIControl>(customView_)) {
        control->sendActionsForControlEvents(UIControlEventTouchUpInside);
        return;
    }
    // A custom view that is no control swallows the tap.
    if (customView_) return;
    auto target = target_.lock();
    if (target && action_) action_.send(*target, weak_from_this().lock());
}
