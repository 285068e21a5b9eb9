#pragma once

#include <ZVUIUtil/Qt/ZVQtSheetPresenter.h>

#include <QObject>
#include <QRectF>
#include <QVariantList>

#include <memory>

class QQuickItem;
class UIView;

namespace ZVQt {

// Shows the action sheets of an action controller in Qt Quick: the state of the shown sheet as
// properties for a QML Menu or Popup to follow (the module's ActionSheetMenu does), its choices
// and its dismissal back to the framework. Make sheetPresenter() the controller's delegate (held
// weakly by the controller, strongly here). `anchor` is in scene coordinates (a UIView bound with
// bindView to an item maps to that item), invalid when the sheet has none. Main thread only.
class QuickSheetPresenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString message READ message NOTIFY contentChanged)
    // Each entry { title, destructive }, in the sheet's order.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY contentChanged)
    Q_PROPERTY(QRectF anchor READ anchor NOTIFY contentChanged)

public:
    explicit QuickSheetPresenter(QObject* parent = nullptr);
    ~QuickSheetPresenter() override;

    std::shared_ptr<SheetPresenter> sheetPresenter() const { return presenter_; }
    // Makes `view` stand for `item`: its bounds are the item's rectangle.
    void bindView(const std::shared_ptr<UIView>& view, QQuickItem* item);

    bool isOpen() const { return open_; }
    QString title() const { return content_.title; }
    QString message() const { return content_.message; }
    QVariantList entries() const;
    QRectF anchor() const { return content_.anchor.value_or(QRectF()); }

    // The user chose entry `index` of `entries`.
    Q_INVOKABLE void choose(int index);
    // The menu closed: a sheet still shown (not chosen from, not hidden by the framework) is
    // cancelled.
    Q_INVOKABLE void closed();

signals:
    void contentChanged();

private:
    std::shared_ptr<SheetPresenter> presenter_;
    SheetContent content_;
    bool open_ = false;
};

} // namespace ZVQt
