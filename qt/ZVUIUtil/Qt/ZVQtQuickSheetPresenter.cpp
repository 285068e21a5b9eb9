/*
 * Holds the shown sheet as a copy of its content and an open flag, which QML reads through
 * properties that share one change signal. The SheetPresenter's callbacks update both, and choose
 * and closed pass the user's answer back to it.
 */
#include <ZVUIUtil/Qt/ZVQtQuickSheetPresenter.h>

#include <ZVUIUtil/Platform/UIAlertController.h>

#include <QPointer>
#include <QQuickItem>

namespace ZVQt {

QuickSheetPresenter::QuickSheetPresenter(QObject* parent)
    : QObject(parent), presenter_(NSObject::make<SheetPresenter>()) {
    presenter_->setView({[this](const SheetContent& content) {
                             content_ = content;
                             open_ = true;
                             emit contentChanged();
                         },
                         [this] {
                             // content_ is kept, so the title and entries still read as the last
                             // sheet's while the menu closes.
                             open_ = false;
                             emit contentChanged();
                         }});
}

QuickSheetPresenter::~QuickSheetPresenter() {
    presenter_->setView({});
}

void QuickSheetPresenter::bindView(const std::shared_ptr<UIView>& view, QQuickItem* item) {
    QPointer<QQuickItem> target(item);
    presenter_->bindView(view, [target](const QRectF& rect) -> std::optional<QRectF> {
        if (!target) return std::nullopt;
        return target->mapRectToScene(rect);
    });
}

QVariantList QuickSheetPresenter::entries() const {
    QVariantList list;
    for (const SheetContent::Entry& entry : content_.entries)
        list.append(QVariantMap{{QStringLiteral("title"), entry.title},
                                {QStringLiteral("destructive"), entry.destructive}});
    return list;
}

void QuickSheetPresenter::choose(int index) {
    // The sign is tested before the cast, which would turn −1 into a huge index. A refused choice
    // leaves the sheet open.
    if (index < 0 || !presenter_->choose(static_cast<size_t>(index))) return;
    // SheetPresenter::choose forgets the shown sheet before it selects, so its hide callback does
    // not follow for that sheet and the flag is cleared here.
    open_ = false;
    emit contentChanged();
}

void QuickSheetPresenter::closed() {
    if (!presenter_->shownSheet()) return;
    presenter_->cancel();
    open_ = false;
    emit contentChanged();
}

} // namespace ZVQt
