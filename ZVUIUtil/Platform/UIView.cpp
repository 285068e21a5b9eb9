#include <ZVUIUtil/Platform/UIView.h>

#include <algorithm>
#include <utility>

std::shared_ptr<UIView> UIView::make(CGRect frame) {
    return NSObject::make<UIView>(frame);
}

UIView::UIView(MakeKey /*key*/, CGRect frame)
    : frame_(frame), bounds_{CGPointMake(0, 0), frame.size} {}

UIView::~UIView() {
    // A subview that nothing else holds dies with this view: its own subviews are taken from it
    // first, so that each view's destructor finds none and the subtree goes without recursion.
    // A subview held elsewhere lives on with its subtree.
    std::vector<std::shared_ptr<UIView>> dying = std::move(subviews_);
    while (!dying.empty()) {
        auto view = std::move(dying.back());
        dying.pop_back();
        if (view.use_count() == 1)
            for (auto& subview : std::exchange(view->subviews_, {}))
                dying.push_back(std::move(subview));
    }
}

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
    auto self = std::static_pointer_cast<UIView>(weak_from_this().lock());
    if (!self) {
        // In the constructor (no owner yet: didMake links the superview) or the destructor.
        if (made_) return;
        view->removeFromSuperview();
        std::erase(subviews_, view);
        subviews_.push_back(view);
        return;
    }
    for (auto ancestor = self; ancestor; ancestor = ancestor->superview())
        if (ancestor == view) return;
    view->removeFromSuperview();
    view->superview_ = self;
    subviews_.push_back(view);
}

void UIView::didMake() {
    made_ = true;
    const auto self = std::static_pointer_cast<UIView>(shared_from_this());
    for (const auto& subview : subviews_)
        subview->superview_ = self;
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
