/*
 * Works out where a popover points from the presenting button, which has to be set before the
 * popover is shown. Before showing, the anchor is written to the popover controller; when the
 * popover is repositioned, it is written to the caller's rectangle and view. Both paths read the
 * presenting button anew and test the kinds of anchor in the same order, so a change to one
 * usually belongs in the other.
 */
#include <ZVUIUtil/Actions/ZVPopoverPresentationAction.h>

#include <ZVUIUtil/Platform/NSClass.h>

namespace {

// The transport button, when `object` is one.
std::shared_ptr<UIButton> asTransportButton(const std::shared_ptr<NSObject>& object) {
    if (!isKindOfClass(object.get(), NSClassFromString("ZDUTransportButton"))) return nullptr;
    return std::dynamic_pointer_cast<UIButton>(object);
}

} // namespace

std::shared_ptr<ZVPopoverPresentationAction>
ZVPopoverPresentationAction::make(std::optional<std::string> title, std::shared_ptr<UIImage> icon) {
    return NSObject::make<ZVPopoverPresentationAction>(std::move(title), std::move(icon));
}

void ZVPopoverPresentationAction::prepareForPopoverPresentation(
    const std::shared_ptr<UIPopoverPresentationController>& controller) {
    if (!controller) return;
    auto anchor = presentingButton();
    // Tested before the plain view, because a transport button is a view too and would otherwise
    // be anchored at its full bounds. If its image fills 20 by 20 points at (12, 12) in a button
    // of 44 by 44, the popover points at that smaller rectangle.
    if (auto transport = asTransportButton(anchor)) {
        controller->setSourceView(transport);
        controller->setSourceRect(transport->imageRectForContentRect(transport->bounds()));
    } else if (auto view = std::dynamic_pointer_cast<UIView>(anchor)) {
        controller->setSourceView(view);
        controller->setSourceRect(view->bounds());
    } else if (auto item = std::dynamic_pointer_cast<UIBarButtonItem>(anchor)) {
        controller->setBarButtonItem(item);
    }
}

void ZVPopoverPresentationAction::popoverPresentationController(
    const std::shared_ptr<UIPopoverPresentationController>& /*controller*/,
    CGRect& willRepositionPopoverToRect, std::shared_ptr<UIView>& inView) {
    // Both outputs are set together or not at all, as the rectangle is in the coordinates of the
    // view.
    auto anchor = presentingButton();
    if (auto transport = asTransportButton(anchor)) {
        willRepositionPopoverToRect = transport->imageRectForContentRect(transport->bounds());
        inView = transport;
    } else if (auto view = std::dynamic_pointer_cast<UIView>(anchor)) {
        willRepositionPopoverToRect = view->bounds();
        inView = view;
    } else if (auto item = std::dynamic_pointer_cast<UIBarButtonItem>(anchor)) {
        if (auto barView = item->_toolbarButton()) {
            willRepositionPopoverToRect = barView->bounds();
            inView = barView;
        }
    }
}

std::weak_ptr<UIPopoverPresentationControllerDelegate>
ZVPopoverPresentationAction::popoverDelegate() {
    // The cast goes to the action type first, because the delegate interface is a separate base
    // that NSObject does not lead to. The weak pointer shares the action's ownership count and
    // expires with it.
    auto self = std::static_pointer_cast<ZVPopoverPresentationAction>(weak_from_this().lock());
    return std::shared_ptr<UIPopoverPresentationControllerDelegate>(self);
}
