#pragma once

#include <ZVUIUtil/Qt/ZVQtQuickSheetPresenter.h>

#include <QObject>

#include <memory>

class ArtworkModel;
class QQuickItem;
class UIView;
class ZVActionController;

// The cards' context menu: an action controller whose action object is the card, its actions
// Copy path, Pin / Unpin (a dynamic title) and Hide (destructive), shown through its More
// action's sheet by a QuickSheetPresenter anchored at the card.
class ArtworkActions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* presenter READ presenter CONSTANT)
public:
    explicit ArtworkActions(ArtworkModel* model, QObject* parent = nullptr);
    ~ArtworkActions() override;

    QObject* presenter() { return &presenter_; }
    // Shows the actions of card `row` from `card`.
    Q_INVOKABLE void showActions(int row, QQuickItem* card);

private:
    ArtworkModel* model_;
    ZVQt::QuickSheetPresenter presenter_;
    std::shared_ptr<ZVActionController> controller_;
    std::shared_ptr<UIView> cardView_;
};
