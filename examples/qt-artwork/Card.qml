import QtQuick
import ZVUIUtil

// One artwork: the image on its background colour, its title and subtitle in the text colours
// that ImageColors picks for it; a right click (or a press and hold) shows its actions.
Rectangle {
    id: card

    required property int index
    required property url source
    required property string title
    required property string subtitle
    required property bool pinned
    required property QtObject actions
    readonly property alias colors: colors

    width: 220
    height: 280
    radius: 8
    color: colors.backgroundColor

    ImageColors {
        id: colors
        objectName: "cardColors"
        source: card.source
    }

    Image {
        id: artwork
        objectName: "cardImage"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
        height: width
        source: card.source
        fillMode: Image.PreserveAspectFit
        autoTransform: true
        asynchronous: true
    }
    Text {
        id: titleText
        objectName: "cardTitle"
        anchors { left: parent.left; right: parent.right; top: artwork.bottom; margins: 14 }
        text: (card.pinned ? "\u2605 " : "") + card.title
        color: colors.textPrimaryColor
        font { pixelSize: 20; bold: true }
        elide: Text.ElideRight
    }
    Text {
        objectName: "cardSubtitle"
        anchors { left: titleText.left; right: titleText.right; top: titleText.bottom; topMargin: 2 }
        text: colors.status === ImageColors.Error ? colors.errorString : card.subtitle
        color: colors.textSecondaryColor
        font.pixelSize: 14
        elide: Text.ElideRight
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => { if (mouse.button === Qt.RightButton) card.actions.showActions(card.index, card) }
        onPressAndHold: card.actions.showActions(card.index, card)
    }
}
