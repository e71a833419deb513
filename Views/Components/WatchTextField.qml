import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A one-line text field on a platter, outlined in the tint while it has the focus. While it is empty
// its placeholder shrinks to fit (down to the readable size) rather than lose its end.
Basic.TextField {
    id: field

    readonly property real fullSize: Theme.textSize("body")
    readonly property real room: width - leftPadding - rightPadding

    height: Dims.touchTarget
    placeholderTextColor: Theme.secondaryText
    color: Theme.primaryText
    font.family: Theme.fontFamily
    font.pixelSize: text === "" && placeholderMetrics.advanceWidth > room
        ? Math.max(Dims.readableText, Math.floor(fullSize * room / placeholderMetrics.advanceWidth)) : fullSize
    leftPadding: Dims.controlPaddingX
    rightPadding: Dims.controlPaddingX
    background: Rectangle {
        radius: Dims.controlRadius
        color: Theme.surface
        border.width: field.activeFocus ? Dims.hairline * 2 : 0
        border.color: Theme.tint
    }

    TextMetrics {
        id: placeholderMetrics
        font.family: Theme.fontFamily
        font.pixelSize: field.fullSize
        text: field.placeholderText
    }
}
