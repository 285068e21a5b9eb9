/*
 * Builds alerts and action sheets and carries out the choice of one of their entries. Entries
 * gather in the controller in order; choosing one first dismisses the controller, and the entry's
 * handler runs from the dismissal's completion.
 */
#include <ZVUIUtil/Platform/UIAlertController.h>

#include <ZVUIUtil/Platform/UIDevice.h>

#include <algorithm>

std::shared_ptr<UIAlertAction> UIAlertAction::actionWithTitle(std::optional<std::string> title,
                                                              UIAlertActionStyle style,
                                                              Handler handler) {
    return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
}

std::shared_ptr<UIAlertController>
UIAlertController::alertControllerWithTitle(std::optional<std::string> title,
                                            std::optional<std::string> message,
                                            UIAlertControllerStyle preferredStyle) {
    return NSObject::make<UIAlertController>(std::move(title), std::move(message), preferredStyle);
}

UIAlertController::UIAlertController(MakeKey key, std::optional<std::string> title,
                                     std::optional<std::string> message,
                                     UIAlertControllerStyle preferredStyle)
    : UIViewController(key), title_(std::move(title)), message_(std::move(message)),
      preferredStyle_(preferredStyle) {
    // The idiom is read once, here, so changing it later leaves this controller's style as it was.
    // An alert goes over the full screen even on the pad.
    const bool pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    setModalPresentationStyle(preferredStyle == UIAlertControllerStyleActionSheet && pad
                                  ? UIModalPresentationPopover
                                  : UIModalPresentationOverFullScreen);
}

void UIAlertController::addAction(const std::shared_ptr<UIAlertAction>& action) {
    if (action) actions_.push_back(action);
}

bool UIAlertController::selectAction(const std::shared_ptr<UIAlertAction>& action) {
    // A controller with a transition coordinator is refused, so a choice cannot start a dismissal
    // on top of a running transition.
    if (!action || !isPresentationFinished() || transitionCoordinator()) return false;
    if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) return false;
    // The closure holds the entry by shared_ptr, which keeps it alive until the completion even if
    // the controller has gone by then. An empty handler is skipped, as calling an empty
    // std::function throws.
    dismissViewControllerAnimated(true, [action] {
        if (const auto& handler = action->handler()) handler(action);
    });
    return true;
}
