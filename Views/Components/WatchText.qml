import QtQuick
import TalliskWatch.Components

// Text in one of the type scale's styles ("title3", "headline", "body", "footnote", "caption", "caption2").
// Given a width, a long text is never cut: it takes a second line, then shrinks down to the caption-2
// size, and only then takes more lines.
Text {
    id: label

    property string textStyle: "body"
    // The lines a long text may take before it shrinks.
    property int lines: 2
    // Off where the size is set otherwise (money, fitted displays).
    property bool autoFit: true

    readonly property real styleSize: Theme.textSize(textStyle)
    readonly property real smallestSize: Math.min(styleSize, Theme.textSize("caption2"))

    function fit() {
        if (!autoFit)
            return
        let size = Math.floor(styleSize)
        font.pixelSize = size
        maximumLineCount = lines
        while (truncated && size > smallestSize) {
            size = Math.max(Math.floor(smallestSize), size - 1)
            font.pixelSize = size
        }
        if (truncated)
            maximumLineCount = lines + 2
    }

    color: Theme.primaryText
    font.family: Theme.fontFamily
    font.pixelSize: styleSize
    font.weight: Theme.textWeight(textStyle)
    wrapMode: Text.Wrap
    maximumLineCount: lines
    elide: Text.ElideRight
    textFormat: Text.PlainText

    onStyleSizeChanged: fit()
    onWidthChanged: fit()
    onTextChanged: fit()
    Component.onCompleted: fit()
}
