#pragma once

#include <ZVUIUtil/Platform/UIViewController.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

class ZVAction;

// The delegate of an action controller: the view controller that presents the sheets and
// popovers of the controller's actions (presentViewController, required), and hears which action
// was chosen in a sheet (didPerformActionInSheet, optional). The controller holds it weakly.
//
// presentViewController is UIViewControllerPresenting's, which UIViewController implements, so a
// view controller is its own delegate as it stands:
//
//     class PlayerViewController : public UIViewController, public ZVActionControllerDelegate {
//     public:
//         using UIViewController::UIViewController;
//         void didPerformActionInSheet(const std::shared_ptr<ZVAction>& action) override;
//     };
//
// An optional operation is a virtual function here whose default does nothing; a delegate offers
// it by overriding it. Write `override`, so that a definition whose parameters differ is an error
// rather than a function nobody calls.
class ZVUIUTIL_EXPORT ZVActionControllerDelegate : public virtual UIViewControllerPresenting {
public:
    // Told the action chosen in an action sheet, by the delegate of that action's own controller,
    // after the action's callback has run (ZVActionSheetAction.h). Does nothing unless overridden.
    virtual void didPerformActionInSheet(const std::shared_ptr<ZVAction>& /*action*/) {}
};
