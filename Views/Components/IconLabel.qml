import QtQuick
import TalliskWatch.Components

// A label: a symbol and a title; a long title takes a second line. With a TintedIconLabelStyle only
// the symbol takes the style's tint.
Row {
    id: label

    property string text
    property string systemName
    property string textStyle: "body"
    property color color: Theme.primaryText
    property TintedIconLabelStyle labelStyle: null
    property int maximumLineCount: 2
    // Set by a parent that gives the label a fixed width.
    property real availableWidth: -1

    spacing: labelStyle ? Dims.labelIconSpacing : Dims.labelIconSpacing * 2

    SymbolIcon {
        id: icon
        visible: label.systemName !== ""
        // Beside a single line it is centred; beside a wrapped title it stays level with the first line.
        y: title.lineCount <= 1 ? (label.height - height) / 2 : 0
        name: label.systemName
        size: Theme.textSize(label.textStyle)
        color: label.labelStyle ? label.labelStyle.tint : label.color
    }

    WatchText {
        id: title
        // A bound y, not a conditional anchor: dropping an anchor leaves the last centred y behind, which
        // put a title that wrapped after its first layout above its box.
        y: lineCount <= 1 ? (label.height - height) / 2 : 0
        // Measured at the style's size, not from the text's own implicit width: that changes as the
        // text fits itself to the width, and a title that wraps would loop.
        width: label.availableWidth >= 0
               ? Math.min(Math.ceil(natural.advanceWidth) + 1, Math.max(0, label.availableWidth - (icon.visible ? icon.width + label.spacing : 0)))
               : implicitWidth
        text: label.text
        textStyle: label.textStyle
        color: label.color
        wrapMode: label.maximumLineCount > 1 ? Text.Wrap : Text.NoWrap
        lines: label.maximumLineCount
    }

    TextMetrics {
        id: natural
        font.family: title.font.family
        font.weight: title.font.weight
        font.pixelSize: title.styleSize
        text: label.text
    }
}
