#pragma once

#include <ZVUIUtil/Actions/ZVActionController.h>
#include <ZVUIUtil/Actions/ZVActionControllerDelegate.h>
#include <ZVUIUtil/Platform/DispatchQueue.h>
#include <ZVUIUtil/Platform/NSBundle.h>
#include <ZVUIUtil/Platform/NSClass.h>
#include <ZVUIUtil/Platform/UIAlertController.h>
#include <ZVUIUtil/Platform/UIDevice.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace actions_test {

// A view controller that is an action controller's delegate and records what it is asked.
class Presenter : public UIViewController, public ZVActionControllerDelegate {
public:
    using UIViewController::UIViewController;

    struct Presentation {
        std::shared_ptr<UIViewController> viewController;
        bool animated;
        bool hadCompletion;
    };

    void presentViewController(const std::shared_ptr<UIViewController>& viewController,
                               bool animated, std::function<void()> completion) override {
        presentations.push_back({viewController, animated, static_cast<bool>(completion)});
        UIViewController::presentViewController(viewController, animated, std::move(completion));
    }

    std::vector<Presentation> presentations;
};

// A presenter that also listens for actions chosen in sheets.
class ListeningPresenter : public Presenter {
public:
    using Presenter::Presenter;
    void didPerformActionInSheet(const std::shared_ptr<ZVAction>& action) override {
        performed.push_back(action);
    }
    std::vector<std::shared_ptr<ZVAction>> performed;
};

// A media transport button: its image sits inset in its bounds.
class TransportButton : public UIButton {
public:
    using UIButton::UIButton;
    CGRect imageRectForContentRect(CGRect contentRect) const override {
        return CGRectMake(contentRect.origin.x + 4, contentRect.origin.y + 2,
                          contentRect.size.width - 8, contentRect.size.height - 4);
    }
};
class DerivedTransportButton : public TransportButton {
public:
    using TransportButton::TransportButton;
};

// Resets the process-wide interface state around each test: an empty main queue, the pad idiom
// (action sheets are popovers there), no translations, no transport class.
class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override { reset(UIUserInterfaceIdiomPad); }
    void TearDown() override { reset(UIUserInterfaceIdiomTV); }

    static void reset(UIUserInterfaceIdiom idiom) {
        dispatch_main_queue_run_until_empty();
        UIDevice::currentDevice()->setUserInterfaceIdiom(idiom);
        NSBundle::mainBundle()->removeAllLocalizedStrings();
        NSUnregisterClass("ZDUTransportButton");
    }

    static void runTurn() { dispatch_main_queue_run_turn(); }
    static void runAll() { dispatch_main_queue_run_until_empty(); }

    // An action with a condition that answers `allowed` and a callback that records its calls.
    struct Call {
        std::shared_ptr<ZVActionController> controller;
        std::shared_ptr<NSObject> sender;
    };
    template <class T = ZVAction>
    static std::shared_ptr<T> makeAction(std::optional<std::string> title,
                                         std::shared_ptr<std::vector<Call>> calls = nullptr,
                                         std::optional<bool> allowed = true) {
        auto action = NSObject::make<T>(std::move(title), nullptr);
        if (allowed) {
            const bool answer = *allowed;
            action->setConditionBlock([answer](const auto&) { return answer; });
        }
        if (calls)
            action->setActionBlock([calls](const auto& controller, const auto& sender) {
                calls->push_back({controller, sender});
            });
        return action;
    }

    static std::vector<std::optional<std::string>> titles(const UIAlertController& sheet) {
        std::vector<std::optional<std::string>> result;
        for (const auto& entry : sheet.actions())
            result.push_back(entry->title());
        return result;
    }
    static std::vector<UIAlertActionStyle> styles(const UIAlertController& sheet) {
        std::vector<UIAlertActionStyle> result;
        for (const auto& entry : sheet.actions())
            result.push_back(entry->style());
        return result;
    }
};

} // namespace actions_test
