/*
 * Turns the show and hide calls of a SheetPresenter into a QMenu and the menu's signals back into
 * choose or cancel. The menu is made at the first sheet and reused. Since a QMenu closes in the
 * same way for a choice, a hide by the framework and a dismissal by the user, chosen_ and hiding_
 * record the first two, and closed() cancels the sheet only when neither is set.
 */
#include <ZVUIUtil/Qt/ZVQtMenuPresenter.h>

#include <ZVUIUtil/Platform/UIView.h>

#include <QAction>
#include <QCursor>
#include <QTimer>
#include <QWidget>

namespace ZVQt {

namespace {

// A title as menu text: an ampersand is not a mnemonic.
QString menuText(QString title) {
    return title.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

MenuPresenter::MenuPresenter(QWidget* host)
    : QObject(host), host_(host), presenter_(NSObject::make<SheetPresenter>()) {
    presenter_->setView(
        {[this](const SheetContent& content) { show(content); }, [this] { hide(); }});
}

MenuPresenter::~MenuPresenter() {
    // The callbacks capture this object, while the shared presenter may be held elsewhere and
    // outlive it, so they are removed first.
    presenter_->setView({});
    if (menu_) {
        hiding_ = true;
        delete menu_;
    }
}

void MenuPresenter::bindView(const std::shared_ptr<UIView>& view, QWidget* widget) {
    QPointer<QWidget> target(widget);
    presenter_->bindView(view, [target](const QRectF& rect) -> std::optional<QRectF> {
        if (!target) return std::nullopt;
        return QRectF(target->mapToGlobal(rect.topLeft()), rect.size());
    });
}

void MenuPresenter::show(const SheetContent& content) {
    const bool open = menu_ && menu_->isVisible();
    if (!menu_) {
        menu_ = new QMenu(host_);
        connect(menu_, &QMenu::triggered, this, [this](QAction* action) {
            const QVariant index = action->data();
            if (!index.isValid()) return;
            chosen_ = true;
            presenter_->choose(index.toUInt());
        });
        // QMenu hides before it reports the triggered entry: the close is decided afterwards.
        connect(menu_, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, &MenuPresenter::closed); });
    }
    // Entries of the same count are retitled in place, so an open menu keeps its place.
    const QList<QAction*> existing = menu_->actions();
    qsizetype first = 0;
    if (!existing.isEmpty() && existing.front()->isSeparator()) first = 1;
    // With a title, the section is action 0: a titled sheet of two entries has 3 actions, and 3 −
    // 1 = 2 matches. A title that appears or goes forces a refill. Retitled actions keep their
    // index data, which still fits.
    const bool sameShape = open &&
                           static_cast<size_t>(existing.size() - first) == content.entries.size() &&
                           (first == 1) == !content.title.isEmpty();
    if (sameShape) {
        if (first == 1) existing.front()->setText(menuText(content.title));
        for (size_t i = 0; i < content.entries.size(); ++i) {
            QAction* action = existing[static_cast<qsizetype>(i) + first];
            action->setText(menuText(content.entries[i].title));
            action->setProperty("destructive", content.entries[i].destructive);
        }
        return;
    }
    menu_->clear();
    if (!content.title.isEmpty()) menu_->addSection(menuText(content.title));
    for (size_t i = 0; i < content.entries.size(); ++i) {
        QAction* action = menu_->addAction(menuText(content.entries[i].title));
        action->setData(QVariant::fromValue(static_cast<uint>(i)));
        action->setProperty("destructive", content.entries[i].destructive);
    }
    // An open menu has been refilled where it stands; only a closed one is placed and popped up.
    if (open) return;
    chosen_ = false;
    const QPoint at = content.anchor ? content.anchor->bottomLeft().toPoint() : QCursor::pos();
    menu_->popup(at);
}

void MenuPresenter::hide() {
    if (!menu_) return;
    // Set before hide(), whose aboutToHide leads to closed(), so that this close is not reported
    // as a cancel.
    hiding_ = true;
    menu_->hide();
}

void MenuPresenter::closed() {
    // This runs from a zero timer, so a new sheet may have reopened the menu in the meantime; then
    // there is no close to report.
    if (!menu_ || menu_->isVisible()) return;
    const bool byUser = !chosen_ && !hiding_;
    chosen_ = false;
    hiding_ = false;
    if (byUser) presenter_->cancel();
}

} // namespace ZVQt
