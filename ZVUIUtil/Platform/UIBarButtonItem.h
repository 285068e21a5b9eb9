#pragma once

#include <ZVUIUtil/Platform/UIControl.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

// An item of a bar: a custom view, or a target and action sent when the item is activated. The
// target is held weakly. The bar that shows the item gives it the view it shows it in
// (_toolbarButton). Made through NSObject::make (see NSObject.h). Main thread only.
class ZVUIUTIL_EXPORT UIBarButtonItem : public NSObject {
public:
    // An item showing `customView` (initWithCustomView:); null makes a plain item.
    static std::shared_ptr<UIBarButtonItem> make(std::shared_ptr<UIView> customView = nullptr);
    explicit UIBarButtonItem(MakeKey /*key*/, std::shared_ptr<UIView> customView = nullptr)
        : customView_(std::move(customView)) {}

    std::shared_ptr<UIView> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<UIView> view) { customView_ = std::move(view); }

    std::shared_ptr<NSObject> target() const { return target_.lock(); }
    void setTarget(const std::weak_ptr<NSObject>& target) { target_ = target; }
    const Selector& action() const { return action_; }
    void setAction(Selector action) { action_ = std::move(action); }

    // The view that shows this item in its bar; null when the item is in no bar.
    std::shared_ptr<UIView> _toolbarButton() const { return toolbarButton_.lock(); }
    void _setToolbarButton(const std::weak_ptr<UIView>& view) { toolbarButton_ = view; }

    // Delivers a tap as the platform does: to the custom view when it is a control (touch up
    // inside), otherwise the action is sent to the live target with the item as the sender.
    void tap();

private:
    std::shared_ptr<UIView> customView_;
    std::weak_ptr<NSObject> target_;
    Selector action_;
    std::weak_ptr<UIView> toolbarButton_;
};
