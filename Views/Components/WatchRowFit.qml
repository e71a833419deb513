import QtQuick
import TalliskWatch.Components

// On a round face a list's rows are as wide as the circle near its middle, so a row scrolled towards
// the top or the bottom of the screen would cross the edge. This shrinks each such row towards the
// middle, around its edge nearest to it, just enough for its corners to stay inside the circle, but
// never so far that its smallest text falls under 11 pt or a button in it under a finger's 34 pt: a
// row that would have to shrink further is left out until it is scrolled nearer. Rows of a plain
// column inside the list are fitted one by one, and so are the lines of a card too tall to fit the
// circle whole at that size anywhere (its platter then runs under the bezel, its text does not).
// Nothing changes on a rectangular screen.
Item {
    id: fit

    // The scrolling view, and the item whose children are its rows.
    property Flickable flickable
    property Item rows: flickable ? flickable.contentItem : null

    // Each row's smallest scale, found when the layout settles: its content does not change while
    // the view merely scrolls.
    property var floors: new Map()
    // The rows fitted line by line, whose lines are set back when the layout changes.
    property var splitRows: new Set()

    visible: false

    // The largest scale at which a row `halfWidth` wide and `height` high, anchored at `edge` (how far
    // its edge nearest to the middle lies past the circle's centre line, negative when on this side),
    // keeps its corners within `radius` of the centre.
    function fittingScale(halfWidth, height, edge, radius) {
        const near = radius * radius - edge * edge
        if (near <= 0 || halfWidth <= 0)
            return 0
        // (halfWidth·s)² + (edge + height·s)² = radius², the far corners on the circle.
        const a = halfWidth * halfWidth + height * height
        const b = 2 * edge * height
        const c = edge * edge - radius * radius
        const far = (-b + Math.sqrt(b * b - 4 * a * c)) / (2 * a)
        return Math.max(0, Math.min(1, far, Math.sqrt(near) / halfWidth))
    }

    // The smallest scale that keeps the row's smallest text readable and its buttons pressable.
    function smallestScale(row) {
        let text = Infinity
        let target = Infinity
        const walk = (item) => {
            if (!item.visible)
                return
            // Symbols are read by their shape; a button is what a finger presses.
            if (typeof item.text === "string" && item.text !== "" && item.font !== undefined
                    && item.font.family !== Symbols.fontFamily && item.font.pixelSize > 0)
                text = Math.min(text, item.font.pixelSize)
            if (typeof item.checkable === "boolean" && item.height > 0)
                target = Math.min(target, item.height)
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(row)
        return Math.min(1, Math.max(text < Infinity ? Dims.readableText / text : 0,
                                    target < Infinity ? Dims.minimumTarget / target : 0))
    }

    function fitRow(row, centreY, radius) {
        const at = row.parent.mapToItem(fit.flickable, row.x, row.y)
        const halfWidth = Math.max(Math.abs(at.x - fit.flickable.width / 2), Math.abs(at.x + row.width - fit.flickable.width / 2))
        let smallest = fit.floors.get(row)
        if (smallest === undefined) {
            smallest = fit.smallestScale(row)
            fit.floors.set(row, smallest)
        }
        // Too big for that size wherever the view can show it (centred on the circle, or from the view's
        // top when the header leaves too little room above the centre): its lines fit one by one.
        const best = centreY >= row.height / 2 ? radius / Math.sqrt(halfWidth * halfWidth + row.height * row.height / 4)
                                                : fit.fittingScale(halfWidth, row.height, -centreY, radius)
        if (row.children.length > 0 && best < smallest) {
            row.scale = 1
            fit.splitRows.add(row)
            fit.fitAll(row, centreY, radius)
            return
        }
        const below = at.y + row.height / 2 >= centreY
        row.transformOrigin = below ? Item.Top : Item.Bottom
        const scale = fit.fittingScale(halfWidth, row.height, below ? at.y - centreY : centreY - at.y - row.height, radius)
        row.scale = scale >= smallest ? scale : 0
    }

    // Undoes the line-by-line fitting of a row's lines, for its next fitting.
    function unsplit(row) {
        for (let i = 0; i < row.children.length; ++i) {
            row.children[i].scale = 1
            fit.unsplit(row.children[i])
        }
    }

    function fitAll(parentItem, centreY, radius) {
        for (let i = 0; i < parentItem.children.length; ++i) {
            const row = parentItem.children[i]
            if (!row.visible || row.width <= 0 || row.height <= 0)
                continue
            // A plain column's rows have no platter of their own around them: each fits alone.
            if (String(row).startsWith("QQuickColumn("))
                fit.fitAll(row, centreY, radius)
            else
                fit.fitRow(row, centreY, radius)
        }
    }

    // The view reaches down to the screen's bottom edge (its header stands above it), so the
    // circle's centre is half a screen above the view's bottom whatever moved the view.
    function apply() {
        if (Dims.round && fit.rows && fit.flickable)
            fit.fitAll(fit.rows, fit.flickable.height - Dims.screenHeight / 2, Dims.radius)
    }

    Timer {
        id: later
        interval: 0
        onTriggered: {
            fit.floors = new Map()
            fit.splitRows.forEach((row) => fit.unsplit(row))
            fit.splitRows = new Set()
            fit.apply()
        }
    }

    // Where the view or its rows moved; a change of size is fitted once its layout has settled.
    Connections {
        target: fit.flickable
        function onContentYChanged() { fit.apply() }
        function onHeightChanged() { later.start() }
        function onContentHeightChanged() { later.start() }
        function onOriginYChanged() { later.start() }
        function onTopMarginChanged() { later.start() }
    }
    Component.onCompleted: later.start()
}
