/*
 * Lays non-null items out left to right, each in its own bar view, and tells each item which view
 * shows it.
 */
#include <ZVUIUtil/Platform/UIToolbar.h>

std::shared_ptr<UIToolbar> UIToolbar::make(CGRect frame) {
    return NSObject::make<UIToolbar>(frame);
}

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items) {
    for (const auto& view : barViews_)
        view->removeFromSuperview();
    barViews_.clear();
    // Old items are unlinked before new ones are linked, or an item in both lists would lose its
    // new bar view.
    for (const auto& item : items_)
        if (item) item->_setToolbarButton({});
    items_ = std::move(items);
    CGFloat x = 0;
    for (const auto& item : items_) {
        if (!item) continue;
        auto custom = item->customView();
        const CGFloat width = custom ? custom->frame().size.width : kItemWidth;
        auto barView = UIView::make(CGRectMake(x, 0, width, bounds().size.height));
        if (custom) {
            custom->setFrame(CGRectMake(0, 0, width, bounds().size.height));
            barView->addSubview(custom);
        }
        addSubview(barView);
        barViews_.push_back(barView);
        item->_setToolbarButton(barView);
        // A custom view 100 wide and then a plain item start at 0 and 100; the next item starts at
        // 144.
        x += width;
    }
}
