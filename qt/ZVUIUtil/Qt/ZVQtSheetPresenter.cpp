/*
 * Acts as the view controller that alert sheets are presented on, and mirrors them to a view made
 * of show and hide callbacks. The centre is sync(), which compares the presented sheet with the
 * weakly held shown_ and calls show or hide on a difference. It runs after each present, dismissal
 * and main queue turn, since a transition may finish only in a later turn. In the other direction,
 * choose and cancel turn the user's answer into an action of the sheet.
 */
#include <ZVUIUtil/Qt/ZVQtSheetPresenter.h>

#include <ZVUIUtil/Platform/UIAlertController.h>
#include <ZVUIUtil/Platform/UIView.h>
#include <ZVUIUtil/Qt/ZVQtMainQueue.h>

#include <algorithm>

namespace ZVQt {

namespace {

QString qString(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text) : QString();
}

} // namespace

SheetPresenter::SheetPresenter(MakeKey key) : UIViewController(key) {
    turns_ = QObject::connect(MainQueue::instance(), &MainQueue::turnRan, [this] { sync(); });
}

SheetPresenter::~SheetPresenter() {
    // The connection has no receiver object that would end it, and its lambda captures this, so it
    // must be cut by hand.
    QObject::disconnect(turns_);
}

void SheetPresenter::bindView(const std::shared_ptr<UIView>& view, RectMapping mapping) {
    // Drops bindings of dead views and any earlier one of this view, so a view has at most one
    // mapping. An empty mapping thus unbinds the view.
    std::erase_if(bound_, [&](const auto& entry) {
        auto held = entry.first.lock();
        return !held || held == view;
    });
    if (view && mapping) bound_.emplace_back(view, std::move(mapping));
}

std::vector<std::shared_ptr<UIAlertAction>>
SheetPresenter::entriesOf(const UIAlertController& sheet) {
    std::vector<std::shared_ptr<UIAlertAction>> entries;
    // Both contentOf and choose number entries by this list, so an index means the same to each:
    // of Copy, Cancel, Open, index 1 is Open.
    for (const auto& action : sheet.actions())
        if (action->style() != UIAlertActionStyleCancel) entries.push_back(action);
    return entries;
}

bool SheetPresenter::choose(size_t index) {
    auto sheet = shown_.lock();
    if (!sheet) return false;
    const auto entries = entriesOf(*sheet);
    if (index >= entries.size()) return false;
    // Cleared before the action runs, so a sync() it causes does not hide this sheet again. An
    // index out of range returns earlier and leaves the sheet shown.
    shown_.reset();
    return sheet->selectAction(entries[index]);
}

bool SheetPresenter::cancel() {
    auto sheet = shown_.lock();
    if (!sheet) return false;
    shown_.reset();
    const auto& actions = sheet->actions();
    const auto found = std::find_if(actions.begin(), actions.end(), [](const auto& action) {
        return action->style() == UIAlertActionStyleCancel;
    });
    // The sheet's first cancel action is selected like any other choice; a sheet without one is
    // just dismissed.
    if (found != actions.end()) return sheet->selectAction(*found);
    sheet->dismissViewControllerAnimated(true, nullptr);
    return true;
}

void SheetPresenter::presentViewController(const std::shared_ptr<UIViewController>& viewController,
                                           bool animated, std::function<void()> completion) {
    UIViewController::presentViewController(viewController, animated, std::move(completion));
    sync();
}

void SheetPresenter::dismissViewControllerAnimated(bool animated,
                                                   std::function<void()> completion) {
    UIViewController::dismissViewControllerAnimated(animated, std::move(completion));
    sync();
}

void SheetPresenter::didPerformActionInSheet(const std::shared_ptr<ZVAction>& action) {
    if (onPerformed) onPerformed(action);
}

void SheetPresenter::sync() {
    // A presented controller that is not an alert gives null here and counts as no sheet.
    auto presented = std::dynamic_pointer_cast<UIAlertController>(presentedViewController());
    auto shown = shown_.lock();
    // A sheet on its way out (a dismissal animating) is no longer shown.
    const bool leaving =
        presented && presented->isPresentationFinished() && presented->transitionCoordinator();
    if (presented && presented->isPresentationFinished() && !leaving) {
        if (presented == shown) return;
        // Recorded before the callback, so a choice made from within show() finds its sheet.
        shown_ = presented;
        if (view_.show) view_.show(contentOf(presented));
        return;
    }
    // A sheet presented in place of the shown one keeps the old content up until it is shown.
    if (presented && !leaving && shown) return;
    if (shown) {
        shown_.reset();
        if (view_.hide) view_.hide();
    }
}

SheetContent SheetPresenter::contentOf(const std::shared_ptr<UIAlertController>& sheet) {
    SheetContent content;
    content.title = qString(sheet->title());
    content.message = qString(sheet->message());
    for (const auto& entry : entriesOf(*sheet))
        content.entries.push_back(
            {qString(entry->title()), entry->style() == UIAlertActionStyleDestructive});
    content.anchor = anchorOf(sheet);
    return content;
}

std::optional<QRectF> SheetPresenter::anchorOf(const std::shared_ptr<UIAlertController>& sheet) {
    auto popover = sheet->popoverPresentationController();
    if (!popover || !popover->sourceView()) return std::nullopt;
    // The source rectangle is in the source view's bounds coordinates. The loop climbs to the
    // nearest bound view, moving the rectangle into each superview on the way.
    const CGRect source = popover->sourceRect();
    QRectF rect(source.origin.x, source.origin.y, source.size.width, source.size.height);
    for (auto view = popover->sourceView(); view; view = view->superview()) {
        for (const auto& [boundView, mapping] : bound_)
            if (boundView.lock() == view)
                return mapping(rect.translated(-view->bounds().origin.x, -view->bounds().origin.y));
        // Into the superview's coordinates.
        rect.translate(view->frame().origin.x - view->bounds().origin.x,
                       view->frame().origin.y - view->bounds().origin.y);
    }
    // No view on the way up is bound, so the sheet is shown without an anchor.
    return std::nullopt;
}

} // namespace ZVQt
