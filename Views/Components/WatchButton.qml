import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// The watch's button: full width, rounded, at least a finger's size. `prominent` fills it with the
// tint; otherwise the tint shows faintly behind the label.
Basic.AbstractButton {
    id: button

    property string systemName
    property color tint: Theme.tint
    property bool prominent: false
    property string textStyle: "body"
    property bool centered: true

    implicitWidth: Dims.touchTarget * 3
    implicitHeight: Math.max(Dims.touchTarget, content.implicitHeight + 2 * Dims.controlPaddingY)
    leftPadding: Dims.controlPaddingX
    rightPadding: Dims.controlPaddingX
    opacity: enabled ? 1 : Theme.disabledOpacity

    background: Rectangle {
        radius: Dims.controlRadius
        color: button.prominent
               ? (button.down ? Qt.darker(button.tint, Theme.pressedDarker) : button.tint)
               : Theme.over(button.tint, button.down ? Theme.faintFillPressedOpacity : Theme.faintFillOpacity, Theme.background)
    }

    // Built at once: the control takes its size from this content.
    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitHeight: content.implicitHeight
        IconLabel {
            id: content
            anchors.verticalCenter: parent.verticalCenter
            x: button.centered ? Math.max(0, (parent.width - width) / 2) : 0
            availableWidth: parent.width
            text: button.text
            systemName: button.systemName
            textStyle: button.textStyle
            color: button.prominent ? Theme.onFill : Theme.primaryText
        }
    }
}
