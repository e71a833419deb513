import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A one-line text field on a platter, outlined in the tint while it has the focus.
Basic.TextField {
    id: field

    height: Dims.touchTarget
    placeholderTextColor: Theme.secondaryText
    color: Theme.primaryText
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSize("body")
    leftPadding: Dims.controlPaddingX
    rightPadding: Dims.controlPaddingX
    background: Rectangle {
        radius: Dims.controlRadius
        color: Theme.surface
        border.width: field.activeFocus ? Dims.hairline * 2 : 0
        border.color: Theme.tint
    }
}
