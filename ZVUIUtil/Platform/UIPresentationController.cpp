/*
 * Works out where a shown popover should point after a layout change, and which style a
 * presentation takes in its surroundings. Both start from the weakly held presented view
 * controller and give up once it is gone.
 */
#include <ZVUIUtil/Platform/UIPresentationController.h>

#include <ZVUIUtil/Platform/UIBarButtonItem.h>
#include <ZVUIUtil/Platform/UIViewController.h>

void UIPopoverPresentationController::containerViewDidLayoutSubviews() {
    auto presented = presentedViewController();
    if (!presented || !presented->isPresentationFinished() || presented->transitionCoordinator() ||
        presentationStyle() != UIModalPresentationPopover)
        return;
    CGRect rect = sourceRect_;
    std::shared_ptr<UIView> view = sourceView_;
    if (!view && barButtonItem_) {
        view = barButtonItem_->_toolbarButton();
        rect = view ? view->bounds() : CGRectZero;
    }
    auto self = std::static_pointer_cast<UIPopoverPresentationController>(weak_from_this().lock());
    // The delegate edits local copies through references, so the members change only after it
    // returns; without a delegate the starting values are stored as they are.
    if (auto delegate = delegate_.lock()) delegate->popoverPresentationController(self, rect, view);
    sourceRect_ = rect;
    sourceView_ = std::move(view);
}

std::shared_ptr<UIViewController> UIPresentationController::presentingViewController() const {
    auto presented = presented_.lock();
    return presented ? presented->presentingViewController() : nullptr;
}

UIModalPresentationStyle UIPresentationController::presentationStyle() const {
    auto presented = presented_.lock();
    if (!presented) return UIModalPresentationNone;
    const UIModalPresentationStyle style = presented->modalPresentationStyle();
    // Only a compact presenter turns a popover into full screen; with no presenter, or a regular
    // or unspecified size class, the style stays popover.
    if (style == UIModalPresentationPopover)
        if (auto presenting = presented->presentingViewController())
            if (presenting->traitCollection()->horizontalSizeClass() ==
                UIUserInterfaceSizeClassCompact)
                return UIModalPresentationFullScreen;
    return style;
}
