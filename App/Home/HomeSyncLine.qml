import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch
import TalliskWatch.Components

// The home screen's sync line under its title; tapping it opens the server account screen. The
// home screen loads it only while signed in.
Basic.AbstractButton {
    id: line

    required property HomeScreenModel home
    required property WatchPage page

    objectName: "syncStatusLine"
    implicitHeight: Math.max(Dims.minimumTarget, label.implicitHeight)
    onClicked: line.page.navigation.push(Qt.resolvedUrl("../ServerAccountView.qml"), {})

    background: Rectangle {
        radius: Dims.controlRadius
        visible: line.down
        color: Theme.surfacePressed
    }

    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitHeight: label.implicitHeight
        IconLabel {
            id: label
            objectName: "syncStatusText"
            // Under the title: leading like it on the rectangular face, centred like it on the round one.
            x: Dims.round ? (parent.width - width) / 2 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: line.home.syncLineText
            systemName: line.home.syncLineSymbol
            textStyle: "caption2"
            color: line.home.syncLineIsWarning ? Theme.errorText : Theme.secondaryText
            availableWidth: line.width
        }
    }
}
