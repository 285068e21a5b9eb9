#pragma once

#include <functional>
#include <memory>

class UIViewController;
class ZVAction;

// The delegate of an action controller: the view controller that presents the sheets and
// popovers of the controller's actions. The controller holds it weakly.
class ZVActionControllerDelegate {
public:
    virtual ~ZVActionControllerDelegate() = default;

    virtual void presentViewController(const std::shared_ptr<UIViewController>& viewController,
                                       bool animated, std::function<void()> completion) = 0;
};

// The delegate's optional operation: told which action was chosen in an action sheet. A delegate
// that also derives from this type offers it.
class ZVActionControllerSheetDelegate {
public:
    virtual ~ZVActionControllerSheetDelegate() = default;

    virtual void didPerformActionInSheet(const std::shared_ptr<ZVAction>& action) = 0;
};
