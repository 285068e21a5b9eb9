#pragma once

#include <ZVUIUtil/Platform/CGGeometry.h>
#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>
#include <vector>

// A view in a hierarchy: a frame in its superview's coordinates, bounds in its own, a weak
// superview and strong subviews. Made through NSObject::make (see NSObject.h), as are its
// subclasses. Destroying a view releases its subtree without recursion, however deep it is. Used
// on the main thread only.
class ZVUIUTIL_EXPORT UIView : public NSObject {
public:
    static std::shared_ptr<UIView> make(CGRect frame = CGRectZero);
    explicit UIView(MakeKey key, CGRect frame = CGRectZero);
    ~UIView() override;

    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);

    // Null when the view is in no hierarchy or its superview has gone.
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }

    // Moves `view` to the end of this view's subviews, out of any other superview first. Adding a
    // view to itself or to one of its descendants is ignored. A view may build its subviews in
    // its constructor: they are its subviews at once and name it as their superview from the
    // moment NSObject::make returns it. Adding in the destructor is ignored.
    void addSubview(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();

private:
    void didMake() override;

    CGRect frame_;
    CGRect bounds_;
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    bool made_ = false; // set by didMake
};
