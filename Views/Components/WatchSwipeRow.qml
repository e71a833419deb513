pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A list row with a trailing destructive action. Swiping the row towards the leading edge uncovers
// the action, which a tap then carries out; a swipe past half the row's width carries it out at once.
// A tap on the row is `clicked` (or closes the uncovered action); the action is `actionTriggered`.
// When the action could not be carried out, `problem` says why under the row, where the finger is.
Item {
    id: row

    property string actionText: qsTr("Удалить")
    property string actionSymbol: "trash"
    property alias contentItem: face.contentItem
    property real sidePadding: Dims.controlPaddingX
    property string problem
    signal clicked()
    signal actionTriggered()

    readonly property real actionWidth: actionLabel.implicitWidth + 2 * Dims.controlPaddingX
    readonly property bool opened: face.x < 0

    implicitWidth: face.implicitWidth
    implicitHeight: face.implicitHeight + (problemLabel.visible ? Dims.rowTextSpacing + problemLabel.height : 0)
    // The face slides out of the row; nothing of it shows beside the list.
    clip: true

    function close() {
        face.x = 0
    }

    function settle() {
        if (face.x < -row.width / 2) {
            face.x = -row.width
            actLater.start()
        } else {
            face.x = face.x < -row.actionWidth / 2 ? -row.actionWidth : 0
        }
    }

    // Not within the pointer's delivery: the action may take the row, and its handler, away. A row
    // still there afterwards (the action did not happen) swings back.
    Timer {
        id: actLater
        interval: 0
        onTriggered: {
            row.actionTriggered()
            row.close()
        }
    }

    Rectangle {
        width: row.width
        height: face.height
        visible: row.opened
        radius: Dims.controlRadius
        color: Theme.destructiveFill

        Basic.AbstractButton {
            objectName: "swipeAction"
            anchors.right: parent.right
            width: row.actionWidth
            height: parent.height
            onClicked: actLater.start()

            // The symbol over its word, as a watch shows a swipe action.
            // qmllint disable deferred-property-id
            contentItem: Item {
                Column {
                    id: actionLabel
                    anchors.centerIn: parent
                    spacing: Dims.rowTextSpacing
                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: row.actionSymbol
                        size: Dims.iconMedium
                        color: Theme.onFill
                    }
                    WatchText {
                        objectName: "swipeActionLabel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: row.actionText
                        textStyle: "caption2"
                        color: Theme.onFill
                    }
                }
            }
        }
    }

    IconLabel {
        id: problemLabel
        objectName: "swipeProblem"
        visible: row.problem !== ""
        x: row.sidePadding
        y: face.height + Dims.rowTextSpacing
        text: row.problem
        systemName: "exclamationmark.triangle"
        // A size up from the smallest: the round face may then shrink the row a little more.
        textStyle: "footnote"
        color: Theme.errorText
        maximumLineCount: 4
        availableWidth: row.width - 2 * row.sidePadding
    }

    Basic.AbstractButton {
        id: face
        objectName: "swipeFace"
        width: row.width
        implicitWidth: Dims.touchTarget * 3
        implicitHeight: Math.max(Dims.touchTarget, implicitContentHeight + topPadding + bottomPadding)
        leftPadding: row.sidePadding
        rightPadding: row.sidePadding
        topPadding: Dims.controlPaddingY
        bottomPadding: Dims.controlPaddingY
        hoverEnabled: false
        onClicked: row.opened ? row.close() : row.clicked()

        background: Rectangle {
            radius: Dims.controlRadius
            color: face.down ? Theme.surfacePressed : Theme.surface
        }

        Behavior on x {
            enabled: !swipe.active
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }

        DragHandler {
            id: swipe
            target: face
            yAxis.enabled: false
            xAxis.minimum: -row.width
            xAxis.maximum: 0
            onActiveChanged: {
                if (!active)
                    row.settle()
            }
        }
    }
}
