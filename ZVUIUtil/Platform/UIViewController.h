#pragma once

#include <ZVUIUtil/Platform/UIPresentationController.h>
#include <ZVUIUtil/Platform/UITraitCollection.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstdint>
#include <functional>
#include <memory>

// Exists while a view controller's presentation or dismissal is animating.
class ZVUIUTIL_EXPORT UIViewControllerTransitionCoordinator : public NSObject {
public:
    bool isAnimated() const { return true; }
};

class UIViewController;

// What presents view controllers. UIViewController implements it; an interface that asks for a
// presenter (an action controller's delegate, for one) derives from it virtually, so that a view
// controller deriving from UIViewController and from that interface is complete as it stands,
// UIViewController's presentViewController serving both, and calls it without ambiguity.
class ZVUIUTIL_EXPORT UIViewControllerPresenting {
public:
    virtual ~UIViewControllerPresenting() = default;

    virtual void presentViewController(const std::shared_ptr<UIViewController>& viewController,
                                       bool animated, std::function<void()> completion) = 0;
};

// A view controller that presents and dismisses others. Made through NSObject::make (see
// NSObject.h), as are its subclasses, since it presents and is presented by reference to
// itself. Main thread only.
//
// Presentation. presentViewController links the two at once: the presenter holds the presented
// view controller strongly, the presented one knows its presenting view controller weakly and
// reports it while it is shown. The presentation finishes on the next turn of the main queue:
// a popover's delegate gets prepareForPopoverPresentation, then the completion runs. An animated
// presentation has a transition coordinator until it finishes. A presenter that already
// presents, a view controller already shown, or null is refused (nothing happens, the completion
// is not run).
//
// Dismissal. Without animation it happens at once: the presented view controller (and whatever
// it presents) is unlinked, then the completion runs. With animation the presented view
// controller has a transition coordinator and stays shown until the next turn, when it is
// unlinked and the completion runs. A dismissal while one is animating is ignored.
class ZVUIUTIL_EXPORT UIViewController : public NSObject,
                                         public virtual UIViewControllerPresenting {
public:
    static std::shared_ptr<UIViewController> make() { return NSObject::make<UIViewController>(); }
    explicit UIViewController(MakeKey /*key*/) {}

    void presentViewController(const std::shared_ptr<UIViewController>& viewController,
                               bool animated, std::function<void()> completion) override;
    // Dismisses the view controller this one presents or, when it presents none, this one.
    virtual void dismissViewControllerAnimated(bool animated, std::function<void()> completion);

    std::shared_ptr<UIViewController> presentingViewController() const {
        return presenting_.lock();
    }
    std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
    // Whether the presentation has finished and the view controller is on screen.
    bool isPresentationFinished() const { return appeared_ && presentingViewController(); }

    UIModalPresentationStyle modalPresentationStyle() const { return style_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { style_ = style; }

    // The popover presentation controller when the modal presentation style is popover, else
    // null; made on first request and kept.
    std::shared_ptr<UIPopoverPresentationController> popoverPresentationController();
    // The popover presentation controller for the popover style, else a plain one.
    std::shared_ptr<UIPresentationController> presentationController();

    std::shared_ptr<UIViewControllerTransitionCoordinator> transitionCoordinator() const {
        return coordinator_;
    }

    // The environment's traits: unspecified size classes unless set.
    std::shared_ptr<UITraitCollection> traitCollection() const { return traits_; }
    void setTraitCollection(std::shared_ptr<UITraitCollection> traits);

private:
    static void unlink(const std::shared_ptr<UIViewController>& presenter,
                       const std::shared_ptr<UIViewController>& presented);

    std::weak_ptr<UIViewController> presenting_;
    std::shared_ptr<UIViewController> presented_;
    std::shared_ptr<UIViewControllerTransitionCoordinator> coordinator_;
    std::shared_ptr<UITraitCollection> traits_ = std::make_shared<UITraitCollection>();
    std::shared_ptr<UIPopoverPresentationController> popover_;
    std::shared_ptr<UIPresentationController> plain_;
    UIModalPresentationStyle style_ = UIModalPresentationFullScreen;
    uint64_t transition_ = 0; // changes with every presentation and dismissal
    bool appeared_ = false;
    bool dismissing_ = false;
};
