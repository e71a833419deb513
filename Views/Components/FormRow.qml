import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A form row: its label above the value, on a platter; tapping opens what changes the value.
Basic.AbstractButton {
    id: row

    property string label
    property string value
    property string emoji
    property bool interactive: true

    implicitWidth: Dims.touchTarget * 3
    implicitHeight: Math.max(Dims.touchTarget, column.implicitHeight + 2 * Dims.controlPaddingY)
    leftPadding: Dims.controlPaddingX
    rightPadding: Dims.controlPaddingX
    hoverEnabled: false
    opacity: enabled ? 1 : 0.45

    background: Rectangle {
        radius: Dims.controlRadius
        color: row.down && row.interactive ? Theme.surfacePressed : Theme.surface
    }

    contentItem: Item {
        implicitHeight: column.implicitHeight
        Column {
            id: column
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (chevron.visible ? chevron.width + Dims.rowSpacing : 0)
            spacing: Dims.rowTextSpacing
            WatchText {
                width: parent.width
                text: row.label
                textStyle: "caption2"
                color: Theme.secondaryText
            }
            WatchText {
                objectName: row.objectName + "Value"
                width: parent.width
                text: row.value
                textStyle: "body"
            }
        }
        SymbolIcon {
            id: chevron
            visible: row.interactive
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            size: Dims.iconSmall
            color: Theme.tertiaryText
        }
    }
}
