import QtQuick
import TalliskWatch.Components

// A money amount, never cut: it shrinks to fit its width, down to the caption-2 size, and when it
// still does not fit it wraps between digit groups (or before the currency symbol).
// Give it a width.
WatchText {
    id: money

    property string amount

    readonly property real fullSize: Theme.textSize(textStyle)
    readonly property real smallestSize: Math.min(fullSize, Theme.textSize("caption2"))
    readonly property bool shrinks: width > 0 && metrics.advanceWidth > width
    readonly property bool wraps: shrinks && metrics.advanceWidth * smallestSize / fullSize > width

    // Lines break between digit groups and before the symbol, never inside either.
    function breakable(text) {
        return text.split("\u00a0").join(" ")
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
