#include <ZVUIUtil/Platform/UIView.h>

#include <algorithm>

std::shared_ptr<UIView> UIView::make(CGRect frame) {
    return std::make_shared<UIView>(frame);
}

UIView::UIView(CGRect frame) : frame_(frame), bounds_{CGPointMake(0, 0), frame.size} {}

void UIView::setFrame(CGRect frame) {
    frame_ = frame;
    bounds_.size = frame.size;
}

void UIView::setBounds(CGRect bounds) {
    bounds_ = bounds;
    frame_.size = bounds.size;
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    for (auto ancestor = self<UIView>(); ancestor; ancestor = ancestor->superview())
        if (ancestor == view) return;
    view->removeFromSuperview();
    view->superview_ = self<UIView>();
    subviews_.push_back(view);
}

void UIView::removeFromSuperview() {
    auto parent = superview_.lock();
    superview_.reset();
    if (!parent) return;
    auto keep = shared_from_this(); // the erase below may drop the last strong reference
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [this](const auto& v) { return v.get() == this; }),
                   siblings.end());
}
