/*
 * Presents a given view controller as a popover through the controller's delegate and holds it, so
 * that it can later be dismissed or presented again. Dismissal empties the held pointer at once
 * but takes the view controller off screen on a later turn of the main queue. An update keeps the
 * pointer, dismisses the view controller and presents the same instance again in the completion.
 */
#include <ZVUIUtil/Actions/ZVPopoverAction.h>

#include <ZVUIUtil/Actions/ZVActionController.h>
#include <ZVUIUtil/Platform/DispatchQueue.h>

namespace {

constexpr UIPopoverArrowDirection kArrows = UIPopoverArrowDirectionUp | UIPopoverArrowDirectionDown;

} // namespace

std::shared_ptr<ZVPopoverAction> ZVPopoverAction::make(std::optional<std::string> title,
                                                       std::shared_ptr<UIImage> icon) {
    return NSObject::make<ZVPopoverAction>(std::move(title), std::move(icon));
}

ZVPopoverAction::~ZVPopoverAction() {
    dismissHeldViewController();
}

void ZVPopoverAction::showViewController(const std::shared_ptr<UIViewController>& viewController,
                                         const std::shared_ptr<NSObject>& inPopoverFromButton) {
    setPresentingButton(inPopoverFromButton);
    auto owner = controller();
    auto presenter = owner ? owner->delegate() : nullptr;
    // Set before presenting, because the platform reads the style then and offers a popover
    // controller for this style.
    if (viewController) viewController->setModalPresentationStyle(UIModalPresentationPopover);
    if (presenter) presenter->presentViewController(viewController, true, nullptr);
    // Held even when there was no presenter; a later dismissal then finds no presenting view
    // controller and does nothing.
    viewControllerPresentedInPopover_ = viewController;
    if (!viewController) return;
    if (auto popover = viewController->popoverPresentationController()) {
        popover->setPermittedArrowDirections(kArrows);
        popover->setDelegate(popoverDelegate());
    }
}

bool ZVPopoverAction::dismissPopover() {
    dismissHeldViewController();
    return true;
}

void ZVPopoverAction::dismissHeldViewController() {
    if (!viewControllerPresentedInPopover_) return;
    // Moved to a local that the block copies, so the view controller lives until the block has
    // run, while a second dismissPopover finds nothing held and queues nothing.
    auto viewController = std::move(viewControllerPresentedInPopover_);
    viewControllerPresentedInPopover_.reset();
    dispatch_async(dispatch_get_main_queue(), [viewController] {
        if (auto presenting = viewController->presentingViewController())
            presenting->dismissViewControllerAnimated(false, nullptr);
    });
}

bool ZVPopoverAction::updatePopover() {
    presentHeldViewControllerAgain();
    return true;
}

void ZVPopoverAction::presentHeldViewControllerAgain() {
    auto viewController = viewControllerPresentedInPopover_;
    if (!viewController) return;
    auto presenting = viewController->presentingViewController();
    if (!presenting) return;
    auto traits = presenting->traitCollection();
    // A presenting view controller without traits counts as unspecified and goes on.
    if (traits && traits->horizontalSizeClass() != UIUserInterfaceSizeClassUnspecified) return;
    auto owner = controller();
    auto presenter = owner ? owner->delegate() : nullptr;
    // Held weakly so that a pending dismissal does not prolong the action's life. The presenter
    // and the view controller are captured strongly, so the popover comes back even if the action
    // has gone, then without a delegate.
    auto weakSelf = std::weak_ptr<ZVPopoverAction>(
        std::static_pointer_cast<ZVPopoverAction>(weak_from_this().lock()));
    presenting->dismissViewControllerAnimated(false, [presenter, viewController, weakSelf] {
        if (presenter) presenter->presentViewController(viewController, false, nullptr);
        if (auto popover = viewController->popoverPresentationController()) {
            // Set again, since presenting anew can bring a new popover controller.
            popover->setPermittedArrowDirections(kArrows);
            auto self = weakSelf.lock();
            popover->setDelegate(self ? self->popoverDelegate()
                                      : std::weak_ptr<UIPopoverPresentationControllerDelegate>());
        }
    });
}
