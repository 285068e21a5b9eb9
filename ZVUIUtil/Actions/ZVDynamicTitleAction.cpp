/*
 * Lets a closure decide the title at each read, so an action sheet, which skips untitled actions,
 * leaves this one out while the closure answers null.
 */
#include <ZVUIUtil/Actions/ZVDynamicTitleAction.h>

std::shared_ptr<ZVDynamicTitleAction> ZVDynamicTitleAction::make(std::optional<std::string> title,
                                                                 std::shared_ptr<UIImage> icon) {
    return NSObject::make<ZVDynamicTitleAction>(std::move(title), std::move(icon));
}

std::optional<std::string> ZVDynamicTitleAction::title() const {
    auto stored = ZVPopoverPresentationAction::title();
    if (auto block = titleBlock()) return block(controller());
    return stored;
}
