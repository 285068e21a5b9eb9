#pragma once

#include <ZVUIUtil/Actions/ZVPopoverPresentationAction.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

// An action whose title is computed on every read by titleBlock, given the action's controller
// (null once it has gone), for titles that follow the state of the action object.
class ZVUIUTIL_EXPORT ZVDynamicTitleAction : public ZVPopoverPresentationAction {
public:
    using TitleBlock =
        std::function<std::optional<std::string>(const std::shared_ptr<ZVActionController>&)>;

    static std::shared_ptr<ZVDynamicTitleAction> make(std::optional<std::string> title,
                                                      std::shared_ptr<UIImage> icon);
    using ZVPopoverPresentationAction::ZVPopoverPresentationAction;

    // The closure's answer, even null; the stored title without a closure.
    std::optional<std::string> title() const override;

    virtual TitleBlock titleBlock() const { return titleBlock_; }
    virtual void setTitleBlock(TitleBlock block) { titleBlock_ = std::move(block); }

private:
    TitleBlock titleBlock_;
};
