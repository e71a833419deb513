import QtQuick
import TalliskWatch.Components

// A money amount, never cut: it shrinks to fit its width, down to the caption-2 size, and when it
// still does not fit it wraps between digit groups, the currency symbol kept with the last digits.
// Give it a width.
WatchText {
    id: money

    property string amount

    readonly property real fullSize: Theme.textSize(textStyle)
    readonly property real smallestSize: Math.min(fullSize, Theme.textSize("caption2"))
    readonly property bool shrinks: width > 0 && metrics.advanceWidth > width
    readonly property bool wraps: shrinks && metrics.advanceWidth * smallestSize / fullSize > width

    // Spaces inside the number may break; the one before a symbol never does.
    function breakable(text) {
        const parts = text.split("\u00a0")
        let result = parts[0]
        for (let i = 1; i < parts.length; ++i)
            result += (/\d/.test(parts[i]) ? " " : "\u00a0") + parts[i]
        return result
    }

    text: wraps ? breakable(amount) : amount
    font.pixelSize: shrinks ? Math.max(smallestSize, Math.floor(fullSize * width / metrics.advanceWidth)) : fullSize
    wrapMode: wraps ? Text.Wrap : Text.NoWrap
    maximumLineCount: 4
    autoFit: false
    elide: Text.ElideNone

    TextMetrics {
        id: metrics
        font.family: money.font.family
        font.weight: money.font.weight
        font.pixelSize: money.fullSize
        text: money.amount
    }
}
