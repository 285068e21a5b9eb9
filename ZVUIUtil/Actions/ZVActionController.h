#pragma once

#include <ZVUIUtil/Actions/ZVAction.h>
#include <ZVUIUtil/Actions/ZVActionControllerDelegate.h>
#include <ZVUIUtil/Actions/ZVActionSheetAction.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

class UIView;

// Holds the actions an application offers for one object on screen. Given all actions and the
// object, it keeps those allowed now, in order, as the available actions and registers itself as
// their controller. It makes on first read a More action, an action sheet action listing the
// available actions; it has the sheets and popovers of the available actions and of the More
// action (visited last) rebuilt after a layout change, and dismissed.
//
// The delegate is held weakly; the object, the More action and the lists strongly. The actions
// refer to the controller weakly. Made through NSObject::make (see NSObject.h), as are its
// subclasses, since it registers itself with its actions by reference. Main thread only.
class ZVUIUTIL_EXPORT ZVActionController : public NSObject {
public:
    // initWithDelegate: — no object, no lists, no More action.
    static std::shared_ptr<ZVActionController>
    make(const std::shared_ptr<ZVActionControllerDelegate>& delegate);
    ZVActionController(MakeKey /*key*/, const std::shared_ptr<ZVActionControllerDelegate>& delegate)
        : delegate_(delegate) {}

    // setActionObject(object, true).
    virtual void setActionObject(std::shared_ptr<NSObject> object);
    // Stores the object; reloads when it is not null and `reloadActions` is true.
    virtual void setActionObject(std::shared_ptr<NSObject> object, bool reloadActions);
    // The actions of allActions that are allowed now, asked once each in order, become the
    // available actions; null when allActions is null.
    virtual void reloadActions();
    // Runs the More action's callback from `view` and answers its sheet, presented or not; null
    // when there is no More action or it has no callback.
    virtual std::shared_ptr<UIAlertController>
    presentAvailableActionsFromView(const std::shared_ptr<UIView>& view);
    // Clears the delegate, dismisses every sheet and popover, drops the More action's sheet and
    // clears the object (without reloading).
    virtual void prepareForReuse();
    // Asks each available action, then the More action, for updateActionSheet, else for
    // updatePopover (ZVAction.h).
    virtual void updateActionSheetsAndPopovers();
    // Asks each available action, then the More action, for dismissActionSheet, else for
    // dismissPopover.
    virtual void dismissActionSheetsAndPopovers();
    // Registers the list's actions, then stores the list.
    virtual void setAvailableActions(ZVActionList actions);
    // Sets each action's controller to this controller, in list order.
    virtual void registerActions(const ZVActionList& actions);
    // A new More action, neither stored nor registered: its callback shows the given controller's
    // available actions (read then) from the sender, holding the action weakly; its condition is
    // always true.
    virtual std::shared_ptr<ZVActionSheetAction> createMoreAction();
    // The More action, made and registered on first read.
    virtual std::shared_ptr<ZVActionSheetAction> moreAction();

    virtual std::shared_ptr<NSObject> actionObject() const { return actionObject_; }
    virtual std::shared_ptr<ZVActionControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    virtual void setDelegate(const std::shared_ptr<ZVActionControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    virtual void setMoreAction(std::shared_ptr<ZVActionSheetAction> action) {
        moreAction_ = std::move(action);
    }
    virtual ZVActionList allActions() const { return allActions_; }
    virtual void setAllActions(ZVActionList actions) { allActions_ = std::move(actions); }
    virtual ZVActionList availableActions() const { return availableActions_; }

private:
    std::shared_ptr<ZVActionController> strongSelf();
    template <class Visit> void visitActions(Visit visit);

    std::shared_ptr<NSObject> actionObject_;
    std::weak_ptr<ZVActionControllerDelegate> delegate_;
    std::shared_ptr<ZVActionSheetAction> moreAction_;
    ZVActionList allActions_;
    ZVActionList availableActions_;
};
