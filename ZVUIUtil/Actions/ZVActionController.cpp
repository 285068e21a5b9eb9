/*
 * Keeps the list of actions allowed for the current object and the "more" action that shows them
 * in a sheet. Setting an object filters all actions through their conditions, and storing the
 * result registers this controller with each one. Layout updates and dismissals then go to the
 * stored actions and to the "more" action, which is created on first use.
 */
#include <ZVUIUtil/Actions/ZVActionController.h>

std::shared_ptr<ZVActionController>
ZVActionController::make(const std::shared_ptr<ZVActionControllerDelegate>& delegate) {
    return NSObject::make<ZVActionController>(delegate);
}

// Null while no shared_ptr owns the controller, as in its constructor and destructor.
std::shared_ptr<ZVActionController> ZVActionController::strongSelf() {
    return std::static_pointer_cast<ZVActionController>(weak_from_this().lock());
}

void ZVActionController::setActionObject(std::shared_ptr<NSObject> object) {
    setActionObject(std::move(object), true);
}

void ZVActionController::setActionObject(std::shared_ptr<NSObject> object, bool reload) {
    actionObject_ = std::move(object);
    // A null object does not reload, so the available actions stay as they were.
    if (actionObject_ && reload) reloadActions();
}

void ZVActionController::reloadActions() {
    auto all = allActions();
    // No list at all is stored as null, whereas a list whose actions are all refused is stored as
    // empty.
    if (!all) {
        setAvailableActions(nullptr);
        return;
    }
    auto self = strongSelf();
    std::vector<std::shared_ptr<ZVAction>> allowed;
    for (const auto& action : *all)
        if (action && action->isAllowedForController(self)) allowed.push_back(action);
    setAvailableActions(ZVMakeActionList(std::move(allowed)));
}

std::shared_ptr<UIAlertController>
ZVActionController::presentAvailableActionsFromView(const std::shared_ptr<UIView>& view) {
    auto more = moreAction();
    if (!more) return nullptr;
    auto block = more->actionBlock();
    if (!block) return nullptr;
    // Runs the callback as a tap would, with the view as sender; the alert controller is read
    // afterwards to pick up what the callback set.
    block(strongSelf(), view);
    return more->alertController();
}

void ZVActionController::prepareForReuse() {
    setDelegate(nullptr);
    dismissActionSheetsAndPopovers();
    if (auto more = moreAction()) more->setAlertController(nullptr);
    // Clears the object without a reload, so the next non-null object rebuilds the list.
    setActionObject(nullptr);
}

// The local copy of the list pointer keeps the actions alive if a visit replaces the stored list.
// moreAction() creates its action when there is none yet.
template <class Visit> void ZVActionController::visitActions(Visit visit) {
    if (auto available = availableActions())
        for (const auto& action : *available)
            if (action) visit(*action);
    if (auto more = moreAction()) visit(*more);
}

void ZVActionController::updateActionSheetsAndPopovers() {
    visitActions([](ZVAction& action) {
        // False means the action offers no sheet, so the popover is tried; an action that answers
        // true is not asked about popovers.
        if (!action.updateActionSheet()) action.updatePopover();
    });
}

void ZVActionController::dismissActionSheetsAndPopovers() {
    visitActions([](ZVAction& action) {
        if (!action.dismissActionSheet()) action.dismissPopover();
    });
}

void ZVActionController::setAvailableActions(ZVActionList actions) {
    // Registration reads the list, so it comes before the move.
    registerActions(actions);
    availableActions_ = std::move(actions);
}

void ZVActionController::registerActions(const ZVActionList& actions) {
    if (!actions) return;
    auto self = strongSelf();
    for (const auto& action : *actions)
        if (action) action->setController(self);
}

std::shared_ptr<ZVActionSheetAction> ZVActionController::createMoreAction() {
    auto more = ZVActionSheetAction::make(std::nullopt, nullptr);
    // The action stores this closure, so a strong capture would make it own itself and never be
    // freed.
    std::weak_ptr<ZVActionSheetAction> weakMore = more;
    more->setActionBlock([weakMore](const std::shared_ptr<ZVActionController>& controller,
                                    const std::shared_ptr<NSObject>& sender) {
        auto action = weakMore.lock();
        if (!action) return;
        // The list is read at each tap, so the sheet shows the actions available then.
        action->showActionSheetWithActions(controller ? controller->availableActions() : nullptr,
                                           sender);
    });
    more->setConditionBlock([](const std::shared_ptr<ZVActionController>&) { return true; });
    return more;
}

std::shared_ptr<ZVActionSheetAction> ZVActionController::moreAction() {
    if (!moreAction_) {
        moreAction_ = createMoreAction();
        if (moreAction_) moreAction_->setController(strongSelf());
    }
    return moreAction_;
}
