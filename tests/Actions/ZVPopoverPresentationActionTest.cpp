/*
 * Checks where a popover is anchored for each kind of presenting button. The anchor is worked out
 * at two moments: prepareForPopoverPresentation() writes it to the popover, and
 * popoverPresentationController() rewrites the proposed rectangle and view passed to it by
 * reference. The class registered under one name decides whether a button counts as a transport
 * button, so tests set that registration before asking.
 */
#include "ActionsTestSupport.h"

#include <ZVUIUtil/Actions/ZVPopoverPresentationAction.h>
#include <ZVUIUtil/Platform/UIToolbar.h>

namespace {

using namespace actions_test;

class ZVPopoverPresentationActionTest : public ActionsTest {
protected:
    // A popover presentation controller of a view controller nobody shows.
    std::shared_ptr<UIPopoverPresentationController> makePopover() {
        auto viewController = UIViewController::make();
        viewController->setModalPresentationStyle(UIModalPresentationPopover);
        // Without this the local could be the view controller's last owner, and it would be gone
        // as soon as the function returns.
        keep_.push_back(viewController);
        return viewController->popoverPresentationController();
    }
    std::vector<std::shared_ptr<UIViewController>> keep_;
};

const CGRect kBounds = CGRectMake(0, 0, 100, 40);
// The rectangle expected for a transport button with kBounds: inset by 4 at the left and right and
// by 2 at the top and bottom, so 100 - 8 = 92 and 40 - 4 = 36.
const CGRect kImageRect = CGRectMake(4, 2, 92, 36);
// Matches none of the anchors, so a proposal left as it was can be told from a rewritten one.
const CGRect kProposed = CGRectMake(7, 8, 9, 10);

TEST_F(ZVPopoverPresentationActionTest, AnchorsByKindOfPresentingButton) {
    // The frame starts at (50, 60), but the expected rectangle is in the view's own coordinates
    // and starts at (0, 0), so using the frame in place of the bounds would fail.
    const auto plainView = UIView::make(CGRectMake(50, 60, 100, 40));
    const auto button = NSObject::make<UIButton>(UIButtonTypeCustom, CGRectMake(1, 2, 100, 40));
    const auto transport = NSObject::make<TransportButton>(UIButtonTypeCustom, kBounds);
    const auto derived = NSObject::make<DerivedTransportButton>(UIButtonTypeCustom, kBounds);
    const auto proposedView = UIView::make();

    struct Case {
        const char* name;
        std::shared_ptr<NSObject> anchor;
        bool transportRegistered;
        std::shared_ptr<UIView> view; // expected source view, null: none set
        CGRect rect;
    };
    const Case cases[] = {
        {"view", plainView, true, plainView, kBounds},
        {"button", button, true, button, kBounds},
        {"transport", transport, true, transport, kImageRect},
        {"derived transport", derived, true, derived, kImageRect},
        {"transport, class absent", transport, false, transport, kBounds},
        {"other object", std::make_shared<NSObject>(), true, nullptr, CGRectZero},
        {"null", nullptr, true, nullptr, CGRectZero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The registration outlasts a row, so each row sets it anew. Without it the same transport
        // button is anchored like a plain view, at its full bounds.
        if (c.transportRegistered)
            NSRegisterClass<TransportButton>("ZDUTransportButton");
        else
            NSUnregisterClass("ZDUTransportButton");
        const auto action = ZVPopoverPresentationAction::make("A", nullptr);
        action->setPresentingButton(c.anchor);

        const auto popover = makePopover();
        action->prepareForPopoverPresentation(popover);
        EXPECT_EQ(popover->sourceView(), c.view);
        EXPECT_EQ(popover->sourceRect(), c.rect);
        EXPECT_EQ(popover->barButtonItem(), nullptr);

        CGRect rect = kProposed;
        std::shared_ptr<UIView> view = proposedView;
        action->popoverPresentationController(popover, rect, view);
        // With no usable anchor, both arguments must come back unchanged.
        EXPECT_EQ(view, c.view ? c.view : proposedView);
        EXPECT_EQ(rect, c.view ? c.rect : kProposed);
    }
}

TEST_F(ZVPopoverPresentationActionTest, BarButtonItemAnchorsToTheItemThenToItsBarView) {
    const auto item = UIBarButtonItem::make();
    const auto action = ZVPopoverPresentationAction::make("A", nullptr);
    action->setPresentingButton(item);
    const auto popover = makePopover();
    action->prepareForPopoverPresentation(popover);
    EXPECT_EQ(popover->barButtonItem(), item);
    EXPECT_EQ(popover->sourceView(), nullptr);
    EXPECT_EQ(popover->sourceRect(), CGRectZero);

    // In no bar: the proposal stands.
    const auto proposedView = UIView::make();
    CGRect rect = kProposed;
    std::shared_ptr<UIView> view = proposedView;
    action->popoverPresentationController(popover, rect, view);
    EXPECT_EQ(view, proposedView);
    EXPECT_EQ(rect, kProposed);

    // In a bar: the bar view at its bounds, which follow the layout.
    const auto toolbar = UIToolbar::make(CGRectMake(0, 0, 320, 30));
    toolbar->setItems({UIBarButtonItem::make(), item});
    const auto barView = item->_toolbarButton();
    ASSERT_TRUE(barView);
    action->popoverPresentationController(popover, rect, view);
    EXPECT_EQ(view, barView);
    EXPECT_EQ(rect, CGRectMake(0, 0, UIToolbar::kItemWidth, 30));
    // The rectangle is not remembered: the next call gives width 50 in place of kItemWidth.
    barView->setBounds(CGRectMake(0, 0, 50, 30));
    action->popoverPresentationController(popover, rect, view);
    EXPECT_EQ(rect, CGRectMake(0, 0, 50, 30));
}

TEST_F(ZVPopoverPresentationActionTest, AnchorIsReadAfreshAtEachCall) {
    const auto button = NSObject::make<UIButton>(UIButtonTypeCustom, kBounds);
    const auto action = ZVPopoverPresentationAction::make("A", nullptr);
    action->setPresentingButton(button);
    CGRect rect = kProposed;
    std::shared_ptr<UIView> view;
    // Moved and resized after it became the presenting button. The answer follows the new size and
    // ignores the new origin.
    button->setFrame(CGRectMake(10, 10, 30, 30));
    action->popoverPresentationController(makePopover(), rect, view);
    EXPECT_EQ(rect, CGRectMake(0, 0, 30, 30));
    // Had the class been remembered as missing since the call above, the result below would be
    // kBounds and not kImageRect.
    NSRegisterClass<TransportButton>("ZDUTransportButton"); // registered later: looked up again
    const auto transport = NSObject::make<TransportButton>(UIButtonTypeCustom, kBounds);
    action->setPresentingButton(transport);
    action->popoverPresentationController(makePopover(), rect, view);
    EXPECT_EQ(rect, kImageRect);
    EXPECT_EQ(view, transport);
    EXPECT_EQ(action->presentingButton(), transport);
}

} // namespace
