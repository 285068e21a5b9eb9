/*
 * Keeps a control's list of weakly held targets and sends their actions. The same registration may
 * be added twice, and its action is then sent twice, while allTargets still lists the target once.
 */
#include <ZVUIUtil/Platform/UIControl.h>

#include <algorithm>

void UIControl::addTarget(const std::weak_ptr<NSObject>& target, Selector action,
                          UIControlEvents events) {
    if (!action || events == 0) return;
    targets_.push_back({target, std::move(action), events});
}

std::vector<std::shared_ptr<NSObject>> UIControl::allTargets() const {
    std::vector<std::shared_ptr<NSObject>> result;
    for (const auto& t : targets_)
        if (auto target = t.target.lock())
            if (std::find(result.begin(), result.end(), target) == result.end())
                result.push_back(target);
    return result;
}

std::vector<std::string> UIControl::actionsForTarget(const std::shared_ptr<NSObject>& target,
                                                     UIControlEvents events) const {
    std::vector<std::string> names;
    // One shared event bit is enough for a match.
    for (const auto& t : targets_)
        if ((t.events & events) != 0 && t.target.lock() == target) names.push_back(t.action.name);
    return names;
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
    // Null when no shared_ptr owns the control.
    auto sender = weak_from_this().lock();
    const auto targets = targets_; // a handler may add targets
    for (const auto& t : targets) {
        if ((t.events & events) == 0) continue;
        // The lock keeps the target alive during its call. A target freed by an earlier handler
        // fails to lock and is skipped.
        if (auto target = t.target.lock()) t.action.send(*target, sender);
    }
}
