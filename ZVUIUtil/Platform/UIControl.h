#pragma once

#include <ZVUIUtil/Platform/UIView.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using UIControlEvents = uint64_t;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;

using UIControlState = uint64_t;
inline constexpr UIControlState UIControlStateNormal = 0;

// A message a control sends to its target: a name, and the call made on the target with the
// sender. A target of another type than the message was made for is not called.
struct Selector {
    std::string name;
    std::function<void(NSObject& target, const std::shared_ptr<NSObject>& sender)> send;

    explicit operator bool() const { return static_cast<bool>(send); }
};

// The selector `name` calling `method` on a target of type T.
template <class T>
Selector makeSelector(std::string name, void (T::*method)(const std::shared_ptr<NSObject>&)) {
    return {std::move(name), [method](NSObject& target, const std::shared_ptr<NSObject>& sender) {
                if (auto* t = dynamic_cast<T*>(&target)) (t->*method)(sender);
            }};
}

// A view that sends messages to targets when events happen to it. Targets are held weakly, as
// the platform does: a target that has gone is skipped. Main thread only.
class ZVUIUTIL_EXPORT UIControl : public UIView {
public:
    using UIView::UIView;

    // Adds `target` with `action` for `events`; an empty action or no events is ignored.
    void addTarget(const std::weak_ptr<NSObject>& target, Selector action, UIControlEvents events);
    // The live targets, in the order they were added, each once.
    std::vector<std::shared_ptr<NSObject>> allTargets() const;
    // The names of the actions of `target` for any of `events`, in the order they were added.
    std::vector<std::string> actionsForTarget(const std::shared_ptr<NSObject>& target,
                                              UIControlEvents events) const;

    // Delivers `events` as the platform does when they happen: every action registered for one
    // of them is sent to its live target, in the order added, with this control as the sender.
    void sendActionsForControlEvents(UIControlEvents events);

private:
    struct Target {
        std::weak_ptr<NSObject> target;
        Selector action;
        UIControlEvents events;
    };
    std::vector<Target> targets_;
};
