#pragma once

#include <ZVUIUtil/Actions/ZVPopoverPresentationAction.h>
#include <ZVUIUtil/Platform/UIAlertController.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class NSAttributedString;

// An action that shows a list of other actions as an action sheet: an entry for each action with
// a non-empty title, in list order (destructive ones in the destructive style), then a cancel
// entry. The sheet is presented by the delegate of the action's controller and anchored to the
// control it was shown from. Choosing an entry runs that action's callback with the action's own
// controller and the control, then tells that controller's delegate when it offers
// didPerformActionInSheet.
//
// A sheet that is replaced or dropped while shown is dismissed, without animation, on a later
// turn of the main queue, if it is still shown then. Destroying the action drops its sheet so.
// The action holds its button and bar-button item once made, the current sheet and the list it
// was built from.
class ZVUIUTIL_EXPORT ZVActionSheetAction : public ZVPopoverPresentationAction {
public:
    using TitleBlock =
        std::function<std::optional<std::string>(const std::shared_ptr<ZVActionSheetAction>&)>;

    static std::shared_ptr<ZVActionSheetAction> make(std::optional<std::string> title,
                                                     std::shared_ptr<UIImage> icon);
    using ZVPopoverPresentationAction::ZVPopoverPresentationAction;
    ~ZVActionSheetAction() override;

    // The held button, made by the base on first request; a null result is not held.
    std::shared_ptr<UIButton> button() override;
    // Replaces the held button, dropping a held item whose custom view is the old button.
    virtual void setButton(std::shared_ptr<UIButton> button);
    // The held item, made by the base on first request (its default wraps button()).
    std::shared_ptr<UIBarButtonItem> buttonItem() override;
    // Replaces the current sheet: the old one loses this action as its popover delegate and, if
    // shown, is dismissed on a later turn of the main queue; the new one gets it.
    virtual void setAlertController(std::shared_ptr<UIAlertController> alertController);
    // Builds a new sheet of `actions`, makes it current and has the controller's delegate present
    // it, animated, anchored to `fromButton`.
    virtual void showActionSheetWithActions(const ZVActionList& actions,
                                            const std::shared_ptr<NSObject>& fromButton);
    // setAlertController with null; the list and the presenting button stay. Offered: answers
    // true.
    bool dismissActionSheet() override;
    // Rebuilds the current sheet when it is shown as a popover with no transition under way: it
    // is dismissed without animation and shown again from the same list and control. Offered:
    // answers true.
    bool updateActionSheet() override;
    // The title closure's answer (even null) or, without a closure, the stored title.
    virtual std::optional<std::string> titleForAlertController();
    // Null on the television idiom; else the main bundle's translation of "Cancel".
    virtual std::optional<std::string> titleForCancelAction();

    virtual void setButtonItem(std::shared_ptr<UIBarButtonItem> item) {
        buttonItem_ = std::move(item);
    }
    virtual std::shared_ptr<UIAlertController> alertController() const { return alertController_; }
    virtual void setTitleForAlertController(std::optional<std::string> title) {
        titleForAlertController_ = std::move(title);
    }
    virtual TitleBlock titleForAlertControllerBlock() const { return titleBlock_; }
    virtual void setTitleForAlertControllerBlock(TitleBlock block) {
        titleBlock_ = std::move(block);
    }
    virtual std::optional<std::string> messageForAlertController() const { return message_; }
    virtual void setMessageForAlertController(std::optional<std::string> message) {
        message_ = std::move(message);
    }
    virtual std::shared_ptr<NSAttributedString> attributedMessageForAlertController() const {
        return attributedMessage_;
    }
    virtual void
    setAttributedMessageForAlertController(std::shared_ptr<NSAttributedString> message) {
        attributedMessage_ = std::move(message);
    }

private:
    void replaceAlertController(std::shared_ptr<UIAlertController> alertController);
    void rebuildShownPopoverSheet();

    ZVActionList actions_;
    std::shared_ptr<UIButton> button_;
    std::shared_ptr<UIBarButtonItem> buttonItem_;
    std::shared_ptr<UIAlertController> alertController_;
    std::optional<std::string> titleForAlertController_;
    TitleBlock titleBlock_;
    std::optional<std::string> message_;
    std::shared_ptr<NSAttributedString> attributedMessage_;
};
