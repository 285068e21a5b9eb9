#pragma once

#include <ZVUIUtil/Platform/UIBarButtonItem.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>
#include <vector>

// A bar showing items left to right. Each item gets a bar view, a subview of the bar that holds
// the item's custom view if it has one; the item knows that view as its _toolbarButton while
// the bar shows it. Main thread only.
class ZVUIUTIL_EXPORT UIToolbar : public UIView {
public:
    static std::shared_ptr<UIToolbar> make(CGRect frame = CGRectZero);
    using UIView::UIView;

    // Width of the bar view of an item without a custom view.
    static constexpr CGFloat kItemWidth = 44;

    const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
    // Replaces the items and their bar views. Bar views are as tall as the bar and as wide as the
    // custom view, or kItemWidth.
    void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items);

private:
    std::vector<std::shared_ptr<UIBarButtonItem>> items_;
    std::vector<std::shared_ptr<UIView>> barViews_;
};
