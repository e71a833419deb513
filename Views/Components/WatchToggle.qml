import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A toggle row: its label on a platter and the switch at the trailing end; a tap anywhere flips it.
Basic.AbstractButton {
    id: toggle

    checkable: true
    implicitWidth: Dims.touchTarget * 3
    implicitHeight: Math.max(Dims.touchTarget, label.implicitHeight + 2 * Dims.controlPaddingY)
    leftPadding: Dims.controlPaddingX
    rightPadding: Dims.controlPaddingX
    hoverEnabled: false

    background: Rectangle {
        radius: Dims.controlRadius
        color: toggle.down ? Theme.surfacePressed : Theme.surface
    }

    // Built at once: the control takes its size from this content.
    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitHeight: label.implicitHeight
        WatchText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - track.width - Dims.rowSpacing
            text: toggle.text
            textStyle: "body"
        }
        Rectangle {
            id: track
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Dims.toggleWidth
            height: Dims.toggleHeight
            radius: height / 2
            color: toggle.checked ? Theme.confirmFill : Theme.control
            border.width: toggle.checked ? 0 : Dims.hairline
            border.color: Theme.separator
            Rectangle {
                y: Dims.toggleInset
                x: toggle.checked ? track.width - width - Dims.toggleInset : Dims.toggleInset
                width: height
                height: track.height - 2 * Dims.toggleInset
                radius: height / 2
                color: Theme.onFill
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
    }
}
