import QtQuick
import TalliskWatch.Components

// A money amount, never cut: it shrinks to fit its width, down to the caption-2 size, and when it
// still does not fit it wraps between digit groups, its symbol staying with the last group.
// Give it a width.
WatchText {
    id: money

    property string amount

    readonly property real fullSize: Theme.textSize(textStyle)
    readonly property real smallestSize: Math.min(fullSize, Theme.textSize("caption2"))
    readonly property bool shrinks: width > 0 && metrics.advanceWidth > width
    readonly property bool wraps: shrinks && metrics.advanceWidth * smallestSize / fullSize > width

    // Lines break between digit groups, never inside one, and the symbol stays with the last group:
    // a currency sign alone on a line reads as nothing.
    function breakable(text) {
        const parts = text.split("\u00a0")
        if (parts.length < 3)
            return text
        const symbol = parts.pop()
        const last = parts.pop()
        return parts.join(" ") + " " + last + "\u00a0" + symbol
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
