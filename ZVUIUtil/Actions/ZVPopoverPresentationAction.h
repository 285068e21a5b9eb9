#pragma once

#include <ZVUIUtil/Actions/ZVAction.h>
#include <ZVUIUtil/Platform/UIPresentationController.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

// The base of the actions that show something anchored to the control they were triggered from
// (the presenting button), and the delegate of the popover presentation controllers of what
// they show. The anchor follows these rules, the first that holds deciding:
//   1. a transport button (an instance of the class registered as "ZDUTransportButton", or of a
//      class derived from it, which is a button): the button, at the rectangle of its image
//      (imageRectForContentRect of its bounds);
//   2. a view: the view, at its bounds;
//   3. a bar-button item: before showing, the item itself; on repositioning, the bar view that
//      shows it (_toolbarButton), at its bounds, or unchanged when it has none;
//   4. anything else, null included: unchanged.
// The class is looked up at each call. The presenting button is held strongly.
class ZVUIUTIL_EXPORT ZVPopoverPresentationAction : public ZVAction,
                                                    public UIPopoverPresentationControllerDelegate {
public:
    static std::shared_ptr<ZVPopoverPresentationAction> make(std::optional<std::string> title,
                                                             std::shared_ptr<UIImage> icon);
    using ZVAction::ZVAction;

    // Sets the popover's anchor from the presenting button (rules 1 to 3; rule 4 sets nothing).
    void prepareForPopoverPresentation(
        const std::shared_ptr<UIPopoverPresentationController>& controller) override;
    // Replaces the rectangle and the view together with the presenting button's anchor now.
    void popoverPresentationController(
        const std::shared_ptr<UIPopoverPresentationController>& controller,
        CGRect& willRepositionPopoverToRect, std::shared_ptr<UIView>& inView) override;

    virtual std::shared_ptr<NSObject> presentingButton() const { return presentingButton_; }
    virtual void setPresentingButton(std::shared_ptr<NSObject> button) {
        presentingButton_ = std::move(button);
    }

protected:
    // This action as a popover delegate, weakly; empty while it is being destroyed.
    std::weak_ptr<UIPopoverPresentationControllerDelegate> popoverDelegate();

private:
    std::shared_ptr<NSObject> presentingButton_;
};
