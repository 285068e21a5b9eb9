#pragma once

#include <ZVUIUtil/Platform/UIViewController.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSAttributedString;

enum UIAlertActionStyle : int {
    UIAlertActionStyleDefault = 0,
    UIAlertActionStyleCancel = 1,
    UIAlertActionStyleDestructive = 2,
};

enum UIAlertControllerStyle : int {
    UIAlertControllerStyleActionSheet = 0,
    UIAlertControllerStyleAlert = 1,
};

// An entry of an alert controller: a title (a cancel entry may have none), a style and a handler
// run with the entry when it is chosen. Main thread only.
class ZVUIUTIL_EXPORT UIAlertAction : public NSObject {
public:
    using Handler = std::function<void(const std::shared_ptr<UIAlertAction>&)>;

    static std::shared_ptr<UIAlertAction>
    actionWithTitle(std::optional<std::string> title, UIAlertActionStyle style, Handler handler);
    UIAlertAction(std::optional<std::string> title, UIAlertActionStyle style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

    const std::optional<std::string>& title() const { return title_; }
    UIAlertActionStyle style() const { return style_; }
    const Handler& handler() const { return handler_; }

private:
    std::optional<std::string> title_;
    UIAlertActionStyle style_;
    Handler handler_;
};

// An alert or action sheet: a title, a message and entries in the order they were added. An
// attributed message, when given, is shown in place of the plain one. An action sheet is shown as
// a popover on the pad idiom (the device's idiom when it is made) and over the full screen
// elsewhere. Main thread only.
class ZVUIUTIL_EXPORT UIAlertController : public UIViewController {
public:
    static std::shared_ptr<UIAlertController>
    alertControllerWithTitle(std::optional<std::string> title, std::optional<std::string> message,
                             UIAlertControllerStyle preferredStyle);
    UIAlertController(MakeKey key, std::optional<std::string> title,
                      std::optional<std::string> message, UIAlertControllerStyle preferredStyle);

    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }
    UIAlertControllerStyle preferredStyle() const { return preferredStyle_; }

    // Adds an entry; null is ignored.
    void addAction(const std::shared_ptr<UIAlertAction>& action);
    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }

    void _setAttributedMessage(std::shared_ptr<NSAttributedString> message) {
        attributedMessage_ = std::move(message);
    }
    std::shared_ptr<NSAttributedString> _attributedMessage() const { return attributedMessage_; }

    // Chooses `action` as the user does: when the controller is shown, its presentation has
    // finished and `action` is one of its entries, the controller is dismissed with animation
    // and, when the dismissal has finished, the entry's handler runs. Answers whether the choice
    // was taken.
    bool selectAction(const std::shared_ptr<UIAlertAction>& action);

private:
    std::optional<std::string> title_;
    std::optional<std::string> message_;
    UIAlertControllerStyle preferredStyle_;
    std::vector<std::shared_ptr<UIAlertAction>> actions_;
    std::shared_ptr<NSAttributedString> attributedMessage_;
};
