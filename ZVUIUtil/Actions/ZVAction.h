#pragma once

#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/Platform/UIBarButtonItem.h>
#include <ZVUIUtil/Platform/UIButton.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIImage;
class ZVAction;
class ZVActionController;

// A list of actions, shared as it is; null and empty differ.
using ZVActionList = std::shared_ptr<const std::vector<std::shared_ptr<ZVAction>>>;
inline ZVActionList ZVMakeActionList(std::vector<std::shared_ptr<ZVAction>> actions) {
    return std::make_shared<const std::vector<std::shared_ptr<ZVAction>>>(std::move(actions));
}

// One command offered for an object on screen: a title, an optional icon, a destructive flag, a
// condition that says whether it is available and a callback that does the work. It makes the
// button or bar-button item that triggers it; the controls name it as their (weak) target, and
// the action holds none of them. Its controller is a weak reference set by the controller that
// registers it. Made through NSObject::make (see NSObject.h), as are its subclasses. Main thread
// only.
//
// Optional operations. Some operations are offered only by some kinds of action and are asked for
// before they are called, as the action controller does with updateActionSheet, else
// updatePopover. Each is a virtual function declared here whose answer says whether this action
// offers it: the default does nothing and answers false. A kind of action offers one by
// overriding it and answering true. The answer being the result, an override cannot forget to
// give it, and a definition of the same name and parameters in another shape (returning void,
// say) does not compile.
class ZVUIUTIL_EXPORT ZVAction : public NSObject {
public:
    using ConditionBlock = std::function<bool(const std::shared_ptr<ZVActionController>&)>;
    using ActionBlock = std::function<void(const std::shared_ptr<ZVActionController>&,
                                           const std::shared_ptr<NSObject>& sender)>;
    using ButtonBlock = std::function<std::shared_ptr<UIButton>()>;
    using ButtonItemBlock = std::function<std::shared_ptr<UIBarButtonItem>()>;

    // initWithTitle:icon: — not destructive, no closures, no controller.
    static std::shared_ptr<ZVAction> make(std::optional<std::string> title,
                                          std::shared_ptr<UIImage> icon);
    ZVAction(MakeKey /*key*/, std::optional<std::string> title, std::shared_ptr<UIImage> icon)
        : icon_(std::move(icon)), title_(std::move(title)) {}

    // The buttonBlock's button or, without one, a new custom button showing icon() and title()
    // as they are now; either way wired to buttonTapped for touch up inside. Null stays null.
    virtual std::shared_ptr<UIButton> button();
    // The buttonItemBlock's item with this action as its target and buttonTapped as its action
    // (the item is the sender) or, without one, a new item whose custom view is button() (the
    // button is the sender).
    virtual std::shared_ptr<UIBarButtonItem> buttonItem();
    // The condition's answer for `controller`; false without a condition.
    virtual bool isAllowedForController(const std::shared_ptr<ZVActionController>& controller);
    // Runs the action callback, if any, with the current controller (null once it has gone) and
    // `sender`.
    virtual void buttonTapped(const std::shared_ptr<NSObject>& sender);

    // Optional operations of actions that show something (see above), which the action
    // controller calls after a layout change (updateActionSheet, else updatePopover) and when it
    // dismisses everything (dismissActionSheet, else dismissPopover). Offered by the action sheet
    // action (ZVActionSheetAction.h) and the popover action (ZVPopoverAction.h).
    virtual bool updateActionSheet() { return false; }
    virtual bool dismissActionSheet() { return false; }
    virtual bool updatePopover() { return false; }
    virtual bool dismissPopover() { return false; }

    virtual std::shared_ptr<ZVActionController> controller() const { return controller_.lock(); }
    virtual void setController(const std::shared_ptr<ZVActionController>& controller) {
        controller_ = controller;
    }
    virtual std::shared_ptr<UIImage> icon() const { return icon_; }
    virtual void setIcon(std::shared_ptr<UIImage> icon) { icon_ = std::move(icon); }
    virtual std::optional<std::string> title() const { return title_; }
    virtual void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    virtual bool isDestructive() const { return destructive_; }
    virtual void setDestructive(bool destructive) { destructive_ = destructive; }
    virtual ConditionBlock conditionBlock() const { return conditionBlock_; }
    virtual void setConditionBlock(ConditionBlock block) { conditionBlock_ = std::move(block); }
    virtual ActionBlock actionBlock() const { return actionBlock_; }
    virtual void setActionBlock(ActionBlock block) { actionBlock_ = std::move(block); }
    virtual ButtonBlock buttonBlock() const { return buttonBlock_; }
    virtual void setButtonBlock(ButtonBlock block) { buttonBlock_ = std::move(block); }
    virtual ButtonItemBlock buttonItemBlock() const { return buttonItemBlock_; }
    virtual void setButtonItemBlock(ButtonItemBlock block) { buttonItemBlock_ = std::move(block); }

protected:
    // The selector controls send to this action: "buttonTapped:".
    static Selector buttonTappedSelector();

private:
    std::weak_ptr<ZVActionController> controller_;
    std::shared_ptr<UIImage> icon_;
    std::optional<std::string> title_;
    bool destructive_ = false;
    ConditionBlock conditionBlock_;
    ActionBlock actionBlock_;
    ButtonBlock buttonBlock_;
    ButtonItemBlock buttonItemBlock_;
};
