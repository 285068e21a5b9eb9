/*
 * Links and unlinks presenting and presented view controllers, and finishes presentations and
 * animated dismissals in blocks queued on the main queue. The links are made at once, so the state
 * can change before a block runs; both blocks therefore capture the transition number and do
 * nothing if it has moved on. Both kinds of dismissal end in unlink, which resets the presentation
 * state. Presentation controllers are made on demand and refer back weakly.
 */
#include <ZVUIUtil/Platform/UIViewController.h>

#include <ZVUIUtil/Platform/DispatchQueue.h>

namespace {

// Null while no shared_ptr owns the controller, as in its constructor or destructor; presenting
// and dismissing then do nothing.
std::shared_ptr<UIViewController> strong(UIViewController* controller) {
    return std::static_pointer_cast<UIViewController>(controller->weak_from_this().lock());
}

} // namespace

void UIViewController::presentViewController(
    const std::shared_ptr<UIViewController>& viewController, bool animated,
    std::function<void()> completion) {
    auto presenter = strong(this);
    if (!presenter || !viewController || viewController == presenter || presented_ ||
        viewController->presentingViewController())
        return;
    presented_ = viewController;
    viewController->presenting_ = presenter;
    viewController->appeared_ = false;
    viewController->dismissing_ = false;
    // On a new controller this goes from 0 to 1. An unanimated dismissal before the queued turn
    // makes it 2, so the block finds 2 against its captured 1 and skips the completion too.
    const uint64_t transition = ++viewController->transition_;
    if (animated)
        viewController->coordinator_ = std::make_shared<UIViewControllerTransitionCoordinator>();
    else
        viewController->coordinator_.reset();

    std::weak_ptr<UIViewController> weakPresenter = presenter;
    std::weak_ptr<UIViewController> weakPresented = viewController;
    dispatch_async(dispatch_get_main_queue(),
                   [weakPresenter, weakPresented, transition, completion = std::move(completion)] {
                       auto presented = weakPresented.lock();
                       auto current = [&] {
                           // If the presenter has gone, both sides of the comparison are null and
                           // equal; the last test rejects that case.
                           return presented && presented->transition_ == transition &&
                                  presented->presentingViewController() == weakPresenter.lock() &&
                                  presented->presentingViewController();
                       };
                       if (!current()) return;
                       if (presented->style_ == UIModalPresentationPopover)
                           if (auto popover = presented->popoverPresentationController())
                               if (auto delegate = popover->delegate())
                                   delegate->prepareForPopoverPresentation(popover);
                       if (!current()) return; // the delegate dismissed it
                       // The state is settled before the completion runs, so the completion sees a
                       // finished presentation and may dismiss it.
                       presented->coordinator_.reset();
                       presented->appeared_ = true;
                       if (completion) completion();
                   });
}

void UIViewController::unlink(const std::shared_ptr<UIViewController>& presenter,
                              const std::shared_ptr<UIViewController>& presented) {
    // Works from the top down: if A presents B and B presents C, unlinking B from A first unlinks
    // C from B.
    if (auto above = presented->presented_) unlink(presented, above);
    // This may drop the last stored strong reference, so `presented` must refer to the caller's
    // own shared_ptr, not to this member, which becomes null here.
    presenter->presented_.reset();
    presented->presenting_.reset();
    presented->coordinator_.reset();
    presented->appeared_ = false;
    presented->dismissing_ = false;
    ++presented->transition_;
}

void UIViewController::dismissViewControllerAnimated(bool animated,
                                                     std::function<void()> completion) {
    auto self = strong(this);
    if (!self) return;
    std::shared_ptr<UIViewController> presenter;
    std::shared_ptr<UIViewController> presented;
    if (presented_) {
        presenter = self;
        presented = presented_;
    } else if (auto p = presentingViewController()) {
        presenter = p;
        presented = self;
    } else {
        return;
    }
    // Even an unanimated call is ignored while an animated dismissal is pending, and its
    // completion is not run.
    if (presented->dismissing_) return;
    if (!animated) {
        unlink(presenter, presented);
        if (completion) completion();
        return;
    }
    presented->dismissing_ = true;
    // The new number also cancels a presentation still waiting for its turn: its delegate call and
    // completion never happen.
    const uint64_t transition = ++presented->transition_;
    presented->coordinator_ = std::make_shared<UIViewControllerTransitionCoordinator>();
    std::weak_ptr<UIViewController> weakPresenter = presenter;
    std::weak_ptr<UIViewController> weakPresented = presented;
    dispatch_async(dispatch_get_main_queue(),
                   [weakPresenter, weakPresented, transition, completion = std::move(completion)] {
                       auto presenter = weakPresenter.lock();
                       auto presented = weakPresented.lock();
                       if (!presenter || !presented || presented->transition_ != transition ||
                           presenter->presented_ != presented)
                           return;
                       unlink(presenter, presented);
                       if (completion) completion();
                   });
}

std::shared_ptr<UIPopoverPresentationController> UIViewController::popoverPresentationController() {
    if (style_ != UIModalPresentationPopover) return nullptr;
    if (!popover_) popover_ = NSObject::make<UIPopoverPresentationController>(strong(this));
    return popover_;
}

std::shared_ptr<UIPresentationController> UIViewController::presentationController() {
    if (auto popover = popoverPresentationController()) return popover;
    if (!plain_) plain_ = NSObject::make<UIPresentationController>(strong(this));
    return plain_;
}

void UIViewController::setTraitCollection(std::shared_ptr<UITraitCollection> traits) {
    // Null is replaced by an unspecified collection, since the popover adaptation reads the traits
    // without a null check.
    traits_ = traits ? std::move(traits) : std::make_shared<UITraitCollection>();
}
