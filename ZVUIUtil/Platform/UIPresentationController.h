#pragma once

#include <ZVUIUtil/Platform/CGGeometry.h>
#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstdint>
#include <memory>

class UIBarButtonItem;
class UIPopoverPresentationController;
class UIView;
class UIViewController;

enum UIModalPresentationStyle : int {
    UIModalPresentationNone = -1,
    UIModalPresentationFullScreen = 0,
    UIModalPresentationPageSheet = 1,
    UIModalPresentationFormSheet = 2,
    UIModalPresentationCurrentContext = 3,
    UIModalPresentationCustom = 4,
    UIModalPresentationOverFullScreen = 5,
    UIModalPresentationOverCurrentContext = 6,
    UIModalPresentationPopover = 7,
};

using UIPopoverArrowDirection = uint64_t;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionUp = 1 << 0;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionDown = 1 << 1;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionLeft = 1 << 2;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionRight = 1 << 3;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionAny = 0xF;

// Manages how one view controller is shown. It belongs to the presented view controller, which
// makes it (through NSObject::make, see NSObject.h), and refers to it weakly. Main thread only.
class ZVUIUTIL_EXPORT UIPresentationController : public NSObject {
public:
    UIPresentationController(MakeKey /*key*/, const std::shared_ptr<UIViewController>& presented)
        : presented_(presented) {}

    std::shared_ptr<UIViewController> presentedViewController() const { return presented_.lock(); }
    // The presenting view controller while the presented one is shown, else null.
    std::shared_ptr<UIViewController> presentingViewController() const;

    // The style the presentation has in its environment: the presented view controller's modal
    // presentation style, except that a popover adapts to full screen when the presenting view
    // controller's horizontal size class is compact.
    UIModalPresentationStyle presentationStyle() const;

private:
    std::weak_ptr<UIViewController> presented_;
};

// The delegate of a popover presentation controller. Both operations do nothing by default.
class ZVUIUTIL_EXPORT UIPopoverPresentationControllerDelegate {
public:
    virtual ~UIPopoverPresentationControllerDelegate() = default;

    // Called on the turn of the main queue on which the popover is shown: after the presenting
    // call has returned, before the presentation's completion.
    virtual void
    prepareForPopoverPresentation(const std::shared_ptr<UIPopoverPresentationController>&) {}
    // Called when the layout moves while the popover is shown, with the rectangle and the view
    // it is about to point at, both of which the delegate may replace.
    virtual void popoverPresentationController(
        const std::shared_ptr<UIPopoverPresentationController>& /*controller*/,
        CGRect& /*willRepositionPopoverToRect*/, std::shared_ptr<UIView>& /*inView*/) {}
};

// The presentation controller of a view controller shown with the popover style: where the
// popover points (a source view and rectangle, or a bar-button item) and which arrows it may
// use. The delegate is held weakly.
class ZVUIUTIL_EXPORT UIPopoverPresentationController : public UIPresentationController {
public:
    using UIPresentationController::UIPresentationController;

    std::shared_ptr<UIPopoverPresentationControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(const std::weak_ptr<UIPopoverPresentationControllerDelegate>& delegate) {
        delegate_ = delegate;
    }

    std::shared_ptr<UIView> sourceView() const { return sourceView_; }
    void setSourceView(std::shared_ptr<UIView> view) { sourceView_ = std::move(view); }
    CGRect sourceRect() const { return sourceRect_; }
    void setSourceRect(CGRect rect) { sourceRect_ = rect; }
    std::shared_ptr<UIBarButtonItem> barButtonItem() const { return barButtonItem_; }
    void setBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
        barButtonItem_ = std::move(item);
    }
    UIPopoverArrowDirection permittedArrowDirections() const { return arrows_; }
    void setPermittedArrowDirections(UIPopoverArrowDirection arrows) { arrows_ = arrows; }

    // The application's signal that the layout has moved. While the popover is shown (its
    // presentation has finished and no transition is under way, and it is still a popover), the
    // delegate is asked where to point, starting from the source rectangle and view (or, for a
    // bar-button item without a source view, the item's bar view and its bounds), and its answer
    // becomes the source rectangle and view.
    void containerViewDidLayoutSubviews();

private:
    std::weak_ptr<UIPopoverPresentationControllerDelegate> delegate_;
    std::shared_ptr<UIView> sourceView_;
    CGRect sourceRect_ = CGRectZero;
    std::shared_ptr<UIBarButtonItem> barButtonItem_;
    UIPopoverArrowDirection arrows_ = UIPopoverArrowDirectionAny;
};
