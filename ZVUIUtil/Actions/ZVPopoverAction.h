#pragma once

#include <ZVUIUtil/Actions/ZVPopoverPresentationAction.h>
#include <ZVUIUtil/Platform/UIViewController.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

// An action that shows a view controller of the application in a popover pointing at the
// control it was triggered from, presented by the delegate of the action's controller. The
// action holds the view controller from showViewController until dismissPopover; dismissing, and
// destroying the action, dismiss it without animation on a later turn of the main queue, if it
// is still shown then.
class ZVUIUTIL_EXPORT ZVPopoverAction : public ZVPopoverPresentationAction {
public:
    static std::shared_ptr<ZVPopoverAction> make(std::optional<std::string> title,
                                                 std::shared_ptr<UIImage> icon);
    using ZVPopoverPresentationAction::ZVPopoverPresentationAction;
    ~ZVPopoverAction() override;

    // Presents `viewController` as a popover, animated, with arrows up or down and this action as
    // the popover's delegate, which anchors it when the platform shows it. A view controller held
    // before is let go of without being dismissed.
    virtual void showViewController(const std::shared_ptr<UIViewController>& viewController,
                                    const std::shared_ptr<NSObject>& inPopoverFromButton);
    // Lets go of the held view controller at once and dismisses it on a later turn. Offered:
    // answers true.
    bool dismissPopover() override;
    // When the held view controller is shown and its presenting view controller's horizontal size
    // class is unspecified: dismisses it and presents it again, both without animation. Offered:
    // answers true.
    bool updatePopover() override;

private:
    void dismissHeldViewController();
    void presentHeldViewControllerAgain();

    std::shared_ptr<UIViewController> viewControllerPresentedInPopover_;
};
