/*
 * Builds one action controller for all artwork cards and opens its actions from whichever card is
 * asked for. Each showing stores the card's row as the action object before presenting. The action
 * and title blocks take the row back from the controller when they run and pass it to the model,
 * so they hold no row of their own.
 */
#include "ArtworkActions.h"

#include "ArtworkModel.h"

#include <ZVUIUtil/Actions/ZVActionController.h>
#include <ZVUIUtil/Actions/ZVDynamicTitleAction.h>
#include <ZVUIUtil/Platform/UIView.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>

namespace {

// The action object: the row of a card.
class CardObject : public NSObject {
public:
    explicit CardObject(int row) : row(row) {}
    const int row;
};

// Gives -1 without a controller or a CardObject. The model takes that as out of range: reads come
// back empty or false and changes do nothing.
int rowOf(const std::shared_ptr<ZVActionController>& controller) {
    auto card =
        controller ? std::dynamic_pointer_cast<CardObject>(controller->actionObject()) : nullptr;
    return card ? card->row : -1;
}

bool always(const std::shared_ptr<ZVActionController>&) {
    return true;
}

} // namespace

// The controller is made from `presenter_`, which therefore has to stay declared before it in the
// class.
ArtworkActions::ArtworkActions(ArtworkModel* model, QObject* parent)
    : QObject(parent), model_(model),
      controller_(ZVActionController::make(presenter_.sheetPresenter())),
      cardView_(UIView::make()) {
    auto copy = ZVAction::make("Copy path", nullptr);
    copy->setConditionBlock(always);
    copy->setActionBlock([this](const std::shared_ptr<ZVActionController>& controller,
                                const std::shared_ptr<NSObject>&) {
        QGuiApplication::clipboard()->setText(model_->path(rowOf(controller)));
    });
    auto pin = ZVDynamicTitleAction::make(std::nullopt, nullptr);
    // The title is worked out from the model's present state, so it follows a pin made since the
    // last showing.
    pin->setTitleBlock([this](const std::shared_ptr<ZVActionController>& controller) {
        return std::optional<std::string>(model_->isPinned(rowOf(controller)) ? "Unpin" : "Pin");
    });
    pin->setConditionBlock(always);
    pin->setActionBlock([this](const std::shared_ptr<ZVActionController>& controller,
                               const std::shared_ptr<NSObject>&) {
        const int row = rowOf(controller);
        model_->setPinned(row, !model_->isPinned(row));
    });
    auto hide = ZVAction::make("Hide", nullptr);
    hide->setDestructive(true);
    hide->setConditionBlock(always);
    hide->setActionBlock(
        [this](const std::shared_ptr<ZVActionController>& controller,
               const std::shared_ptr<NSObject>&) { model_->hide(rowOf(controller)); });
    controller_->setAllActions(ZVMakeActionList({copy, pin, hide}));
}

ArtworkActions::~ArtworkActions() {
    // Members outlive this body, so the presenter still exists while the controller is reset.
    controller_->prepareForReuse();
}

void ArtworkActions::showActions(int row, QQuickItem* card) {
    if (!card) return;
    // One view stands for every card, so its size is set again at each showing.
    cardView_->setFrame(CGRectMake(0, 0, card->width(), card->height()));
    presenter_.bindView(cardView_, card);
    controller_->setActionObject(std::make_shared<CardObject>(row));
    controller_->presentAvailableActionsFromView(cardView_);
}
