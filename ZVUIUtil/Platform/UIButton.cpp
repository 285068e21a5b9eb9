/*
 * Stores a button's images and titles by control state and answers lookups, falling back to the
 * normal state.
 */
#include <ZVUIUtil/Platform/UIButton.h>

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    return NSObject::make<UIButton>(type);
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state) {
    images_[state] = std::move(image);
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const {
    // An entry that holds null counts as missing, so setting a null image for a state brings back
    // the normal one.
    if (auto found = images_.find(state); found != images_.end() && found->second)
        return found->second;
    auto normal = images_.find(UIControlStateNormal);
    return normal == images_.end() ? nullptr : normal->second;
}

void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
    titles_[state] = std::move(title);
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const {
    if (auto found = titles_.find(state); found != titles_.end() && found->second)
        return found->second;
    // Looking up the normal state itself lands here too when it is unset, and gives nullopt.
    auto normal = titles_.find(UIControlStateNormal);
    return normal == titles_.end() ? std::nullopt : normal->second;
}

CGRect UIButton::imageRectForContentRect(CGRect contentRect) const {
    if (imageForState(UIControlStateNormal)) return contentRect;
    // For a content rectangle of (0, 0, 40, 20) without an image this is (20, 10, 0, 0).
    return CGRectMake(CGRectGetMidX(contentRect), CGRectGetMidY(contentRect), 0, 0);
}
