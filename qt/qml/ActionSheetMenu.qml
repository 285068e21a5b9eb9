import QtQuick
import QtQuick.Controls

// A menu that follows a ZVQt::QuickSheetPresenter: open while a sheet is shown, at the sheet's
// anchor (in scene coordinates) or at the given point, an item for each entry in order.
Menu {
    id: menu

    required property QtObject presenter

    title: presenter.title
    parent: Overlay.overlay
    x: presenter.anchor.width > 0 ? presenter.anchor.x : (parent ? (parent.width - width) / 2 : 0)
    y: presenter.anchor.width > 0 ? presenter.anchor.y + presenter.anchor.height
                                  : (parent ? (parent.height - height) / 2 : 0)

    Instantiator {
        model: menu.presenter.entries
        delegate: MenuItem {
            required property var modelData
            required property int index
            text: modelData.title
            palette.windowText: modelData.destructive ? "#c62828" : menu.palette.windowText
            onTriggered: menu.presenter.choose(index)
        }
        onObjectAdded: (index, item) => menu.insertItem(index, item)
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }

    Connections {
        target: menu.presenter
        function onContentChanged() {
            if (menu.presenter.open && !menu.opened) menu.open()
            else if (!menu.presenter.open && menu.opened) menu.close()
        }
    }
    onClosed: presenter.closed()
}
