#pragma once

#include <ZVUIUtil/Qt/ZVQtSheetPresenter.h>

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;
class UIView;

namespace ZVQt {

// Shows the action sheets of an action controller as a QMenu over a widget. Make the presenter's
// sheetPresenter() the controller's delegate (ZVActionController::make or setDelegate; the
// controller holds it weakly, this object strongly). The menu has the sheet's title as a section,
// then an entry for each of the sheet's entries in its order and with its title (a destructive
// one has the QAction property "destructive" set); a popover pops up below its anchor rectangle
// (a UIView bound with bindView to a widget maps to that widget), any other sheet at the cursor.
// Choosing an entry is the framework's choice of it; closing the menu otherwise (Escape, a click
// outside) is the framework's cancel. Main thread only.
class MenuPresenter : public QObject {
    Q_OBJECT
public:
    explicit MenuPresenter(QWidget* host);
    ~MenuPresenter() override;

    std::shared_ptr<SheetPresenter> sheetPresenter() const { return presenter_; }
    // Makes `view` stand for `widget`: its bounds are the widget's rectangle.
    void bindView(const std::shared_ptr<UIView>& view, QWidget* widget);
    // The menu while a sheet is shown (also between two sheets of a rebuild), else null.
    QMenu* menu() const { return menu_; }

private:
    void show(const SheetContent& content);
    void hide();
    void closed();

    QPointer<QWidget> host_;
    QPointer<QMenu> menu_;
    std::shared_ptr<SheetPresenter> presenter_;
    bool chosen_ = false;
    bool hiding_ = false;
};

} // namespace ZVQt
