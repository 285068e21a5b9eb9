import QtQuick
import QtQuick.Controls
import ZVUIUtil

// A folder of artwork as cards coloured by ImageColors; a card's context menu is an action sheet
// of the action framework, shown by ActionSheetMenu.
ApplicationWindow {
    id: window

    required property var artwork
    required property QtObject actions

    width: 960
    height: 640
    visible: true
    title: qsTr("Artwork")
    color: "#202124"

    GridView {
        id: grid
        objectName: "cards"
        anchors.fill: parent
        anchors.margins: 16
        cellWidth: 236
        cellHeight: 296
        model: window.artwork
        delegate: Card { actions: window.actions }
    }

    ActionSheetMenu {
        presenter: window.actions.presenter
    }
}
