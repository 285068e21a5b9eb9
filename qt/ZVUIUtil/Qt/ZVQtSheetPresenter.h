#pragma once

#include <ZVUIUtil/Actions/ZVActionControllerDelegate.h>
#include <ZVUIUtil/Platform/UIViewController.h>

#include <QMetaObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class UIAlertAction;
class UIAlertController;
class UIView;

namespace ZVQt {

// What a sheet on screen shows: its title and message, and its entries but the cancel entry, in
// the sheet's order (the action framework's).
struct SheetContent {
    struct Entry {
        QString title;
        bool destructive = false;
    };
    QString title;
    QString message;
    std::vector<Entry> entries;
    // Where a popover points, in the coordinates its bound view maps to (see bindView); none for
    // a sheet over the full screen or an anchor in no bound view.
    std::optional<QRectF> anchor;
};

// The toolkit-neutral half of the presenters (MenuPresenter for widgets, QuickSheetPresenter for
// Qt Quick): an action controller's delegate, itself a view controller, that follows the sheets
// (UIAlertController) the framework presents on it and tells its view what to show. It is a
// client of the framework only: presentation and dismissal stay UIViewController's, a choice is
// the sheet's selectAction, so the handlers run as and when the framework runs them.
//
// A sheet is shown once its presentation has finished (the framework's next turn, when the
// popover's anchor is set); a sheet presented in place of the shown one (updateActionSheet
// rebuilding it, with a dynamic title, say) replaces its content in place; a sheet dismissed by
// the framework is hidden. The popover's source view and rectangle are mapped through the nearest
// bound view up its superviews. Made with NSObject::make; main thread only, with the MainQueue
// running the library's queue.
class SheetPresenter : public UIViewController, public ZVActionControllerDelegate {
public:
    // What the toolkit's view does: show (or replace in place) the content, and hide it.
    struct View {
        std::function<void(const SheetContent&)> show;
        std::function<void()> hide;
    };
    // A view's rectangle in its own coordinates to the toolkit's; none when the target has gone.
    using RectMapping = std::function<std::optional<QRectF>(const QRectF&)>;

    explicit SheetPresenter(MakeKey key);
    ~SheetPresenter() override;

    void setView(View view) { view_ = std::move(view); }
    // Makes `view` stand for a toolkit object: rectangles in it map through `mapping`. The view is
    // held weakly.
    void bindView(const std::shared_ptr<UIView>& view, RectMapping mapping);

    // The user chose the shown sheet's entry `index` (of SheetContent::entries): the sheet's
    // selectAction. False when no sheet is shown or there is no such entry.
    bool choose(size_t index);
    // The user dismissed the shown sheet (Escape, a click outside): its cancel entry is chosen
    // (selectAction), or without one it is dismissed with animation. False when none is shown.
    bool cancel();
    // The sheet on screen, or null.
    std::shared_ptr<UIAlertController> shownSheet() const { return shown_.lock(); }

    void presentViewController(const std::shared_ptr<UIViewController>& viewController,
                               bool animated, std::function<void()> completion) override;
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion) override;
    void didPerformActionInSheet(const std::shared_ptr<ZVAction>& action) override;

    // Told the action chosen in a sheet, after its handler (the framework's
    // didPerformActionInSheet).
    std::function<void(const std::shared_ptr<ZVAction>&)> onPerformed;

private:
    void sync();
    SheetContent contentOf(const std::shared_ptr<UIAlertController>& sheet);
    std::optional<QRectF> anchorOf(const std::shared_ptr<UIAlertController>& sheet);
    std::vector<std::shared_ptr<UIAlertAction>> entriesOf(const UIAlertController& sheet);

    View view_;
    std::weak_ptr<UIAlertController> shown_;
    std::vector<std::pair<std::weak_ptr<UIView>, RectMapping>> bound_;
    QMetaObject::Connection turns_;
};

} // namespace ZVQt
