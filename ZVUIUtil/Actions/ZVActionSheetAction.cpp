/*
 * Turns a list of actions into an action sheet, has the controller's delegate present it, and
 * keeps it as the current sheet until it is replaced or dropped. Changes of the current sheet go
 * through replaceAlertController, which moves the popover delegate role from the old sheet to the
 * new one and dismisses the old one if it is shown. The list and the presenting button outlive the
 * sheet, so that after a layout change a shown popover can be built again from them.
 */
#include <ZVUIUtil/Actions/ZVActionSheetAction.h>

#include <ZVUIUtil/Actions/ZVActionController.h>
#include <ZVUIUtil/Platform/DispatchQueue.h>
#include <ZVUIUtil/Platform/NSBundle.h>
#include <ZVUIUtil/Platform/UIDevice.h>

std::shared_ptr<ZVActionSheetAction> ZVActionSheetAction::make(std::optional<std::string> title,
                                                               std::shared_ptr<UIImage> icon) {
    return NSObject::make<ZVActionSheetAction>(std::move(title), std::move(icon));
}

// Calls the private helper because a virtual call made in a destructor does not reach an override
// in a derived class. The queued dismissal captures the old sheet and not the action, so it can
// run after the action has gone.
ZVActionSheetAction::~ZVActionSheetAction() {
    replaceAlertController(nullptr);
}

std::shared_ptr<UIButton> ZVActionSheetAction::button() {
    if (!button_) button_ = ZVPopoverPresentationAction::button();
    return button_;
}

void ZVActionSheetAction::setButton(std::shared_ptr<UIButton> button) {
    if (button == button_) return;
    // Tested before the button is replaced, since the item is compared with the old button. The
    // next buttonItem() then asks the base for a fresh item, while an item with another custom
    // view is kept.
    if (button_ && buttonItem_ && buttonItem_->customView() == button_) setButtonItem(nullptr);
    button_ = std::move(button);
}

std::shared_ptr<UIBarButtonItem> ZVActionSheetAction::buttonItem() {
    if (!buttonItem_) buttonItem_ = ZVPopoverPresentationAction::buttonItem();
    return buttonItem_;
}

void ZVActionSheetAction::setAlertController(std::shared_ptr<UIAlertController> alertController) {
    replaceAlertController(std::move(alertController));
}

void ZVActionSheetAction::replaceAlertController(
    std::shared_ptr<UIAlertController> alertController) {
    // Setting the current sheet again must not dismiss it.
    if (alertController == alertController_) return;
    if (auto old = alertController_) {
        if (auto popover = old->popoverPresentationController()) popover->setDelegate({});
        if (old->presentingViewController())
            dispatch_async(dispatch_get_main_queue(), [old] {
                // Looked up again because the sheet may have been dismissed between queueing and
                // running; the capture keeps it alive until then.
                if (auto presenting = old->presentingViewController())
                    presenting->dismissViewControllerAnimated(false, nullptr);
            });
    }
    alertController_ = std::move(alertController);
    if (alertController_)
        if (auto popover = alertController_->popoverPresentationController())
            popover->setDelegate(popoverDelegate());
}

void ZVActionSheetAction::showActionSheetWithActions(const ZVActionList& actions,
                                                     const std::shared_ptr<NSObject>& fromButton) {
    actions_ = actions;
    auto sheet = UIAlertController::alertControllerWithTitle(
        titleForAlertController(), messageForAlertController(), UIAlertControllerStyleActionSheet);
    if (actions) {
        for (const auto& action : *actions) {
            if (!action) continue;
            const auto title = action->title();
            // For three actions titled "Play", empty and null, the sheet gets one entry followed
            // by the cancel entry.
            if (!title || title->empty()) continue;
            sheet->addAction(UIAlertAction::actionWithTitle(
                action->title(),
                action->isDestructive() ? UIAlertActionStyleDestructive : UIAlertActionStyleDefault,
                [action, fromButton](const std::shared_ptr<UIAlertAction>&) {
                    // Read when the entry is chosen, not when the sheet is built, and held in a
                    // local so that it stays alive through the callback.
                    auto controller = action->controller();
                    if (auto block = action->actionBlock()) block(controller, fromButton);
                    // The delegate is read after the callback, so one that the callback has
                    // cleared is not told. An action without a callback still reports the choice.
                    if (auto delegate = controller ? controller->delegate() : nullptr)
                        delegate->didPerformActionInSheet(action);
                }));
        }
    }
    if (auto attributed = attributedMessageForAlertController())
        sheet->_setAttributedMessage(std::move(attributed));
    sheet->addAction(
        UIAlertAction::actionWithTitle(titleForCancelAction(), UIAlertActionStyleCancel, nullptr));
    // Must precede prepareForPopoverPresentation, which takes the anchor from the presenting
    // button.
    setPresentingButton(fromButton);
    setAlertController(sheet);
    auto owner = controller();
    // Without a controller or a delegate the sheet becomes the current one but is not shown.
    if (auto delegate = owner ? owner->delegate() : nullptr)
        delegate->presentViewController(sheet, true, nullptr);
    // Asked for again after presenting, so that a popover controller that was not there in
    // setAlertController still gets its delegate and anchor.
    if (auto popover = sheet->popoverPresentationController()) {
        popover->setDelegate(popoverDelegate());
        prepareForPopoverPresentation(popover);
    }
}

bool ZVActionSheetAction::dismissActionSheet() {
    setAlertController(nullptr);
    return true;
}

bool ZVActionSheetAction::updateActionSheet() {
    rebuildShownPopoverSheet();
    return true;
}

void ZVActionSheetAction::rebuildShownPopoverSheet() {
    auto sheet = alertController();
    if (!sheet) return;
    auto presenting = sheet->presentingViewController();
    if (!presenting) return;
    auto presentation = sheet->presentationController();
    if (!presentation || presentation->presentationStyle() != UIModalPresentationPopover) return;
    if (sheet->transitionCoordinator()) return;
    auto self = std::static_pointer_cast<ZVActionSheetAction>(weak_from_this().lock());
    if (!self) return;
    // The new sheet is built in the completion, when the old one is no longer shown. The strong
    // capture keeps the action, its list and its button alive until then.
    presenting->dismissViewControllerAnimated(false, [self] {
        self->showActionSheetWithActions(self->actions_, self->presentingButton());
    });
}

std::optional<std::string> ZVActionSheetAction::titleForAlertController() {
    if (auto block = titleForAlertControllerBlock())
        return block(std::static_pointer_cast<ZVActionSheetAction>(weak_from_this().lock()));
    return titleForAlertController_;
}

std::optional<std::string> ZVActionSheetAction::titleForCancelAction() {
    // The cancel entry is still added on this idiom, with a null title.
    if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomTV)
        return std::nullopt;
    return NSBundle::mainBundle()->localizedStringForKey("Cancel", std::string(), std::nullopt);
}
