#pragma once

#include <ZVUIUtil/Platform/UIControl.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

class UIImage;

enum UIButtonType : int {
    UIButtonTypeCustom = 0,
    UIButtonTypeSystem = 1,
};

// A button: a control with an image and a title for each state. It does not lay out or draw; its
// image rectangle is answered by imageRectForContentRect, which kinds of button override. Main
// thread only.
class ZVUIUTIL_EXPORT UIButton : public UIControl {
public:
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
    explicit UIButton(MakeKey key, UIButtonType type = UIButtonTypeCustom,
                      CGRect frame = CGRectZero)
        : UIControl(key, frame), type_(type) {}

    UIButtonType buttonType() const { return type_; }

    void setImage(std::shared_ptr<UIImage> image, UIControlState state);
    // The image for `state`, else the one for the normal state.
    std::shared_ptr<UIImage> imageForState(UIControlState state) const;
    void setTitle(std::optional<std::string> title, UIControlState state);
    // The title for `state`, else the one for the normal state.
    std::optional<std::string> titleForState(UIControlState state) const;

    // The rectangle the image occupies within `contentRect`. Without layout this is the content
    // rectangle when the button has an image, else an empty rectangle at its centre.
    virtual CGRect imageRectForContentRect(CGRect contentRect) const;

private:
    UIButtonType type_;
    std::map<UIControlState, std::shared_ptr<UIImage>> images_;
    std::map<UIControlState, std::optional<std::string>> titles_;
};
