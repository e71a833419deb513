import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A screen of the navigation stack with a vertically scrolling column of content. On a round screen
// the column keeps small side insets, its padding lets the first and the last row rest where the
// circle is as wide as they are, and rows scrolled towards the circle's narrow top or bottom shrink
// to stay inside it.
WatchPage {
    id: page

    property real spacing: Dims.stackSpacing
    default property alias content: column.data
    readonly property alias flickable: flick
    // The width of a row of the column.
    readonly property real rowWidth: column.width
    // The item `revealInMiddle` keeps in the middle; none once a finger scrolls or it is hidden.
    property Item middleItem: null

    // Brings an item into view, scrolling no further than it takes: one that took the keyboard focus.
    function reveal(item: Item) {
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        const bottom = top + item.height
        const most = Math.max(0, flick.contentHeight - flick.height)
        if (top < flick.contentY + Dims.pageInsetTop)
            flick.contentY = Math.max(0, top - Dims.pageInsetTop)
        else if (bottom > flick.contentY + flick.height - Dims.pageInsetBottom)
            flick.contentY = Math.min(most, bottom - flick.height + Dims.pageInsetBottom)
    }

    // Brings an item to the middle of the face, where the round one is widest, and keeps it there
    // while the page's layout settles around it: one the user must read now, such as a reason under
    // the field it is about.
    function revealInMiddle(item: Item) {
        page.middleItem = item
        centring.restart()
    }

    Timer {
        id: centring
        interval: 0
        onTriggered: {
            const item = page.middleItem
            if (!item)
                return
            const top = item.mapToItem(flick.contentItem, 0, 0).y
            const middle = flick.mapFromItem(null, 0, page.Window.height / 2).y
            const most = Math.max(0, flick.contentHeight - flick.height)
            flick.contentY = Math.min(most, Math.max(0, top + item.height / 2 - middle))
        }
    }
    Connections {
        target: flick
        function onContentHeightChanged() {
            if (page.middleItem)
                centring.restart()
        }
        function onMovementStarted() { page.middleItem = null }
    }
    Connections {
        target: page.middleItem
        function onHeightChanged() { centring.restart() }
        function onVisibleChanged() {
            if (page.middleItem && !page.middleItem.visible)
                page.middleItem = null
        }
    }

    Basic.ScrollIndicator {
        id: indicator
        parent: page
        anchors.top: page.top
        anchors.bottom: page.bottom
        anchors.topMargin: Dims.round ? Dims.pageInsetTop : 0
        anchors.bottomMargin: Dims.round ? Dims.pageInsetBottom : 0
        anchors.right: page.right
        anchors.rightMargin: Dims.round ? Dims.pageInsetX * 0.7 : 0
        orientation: Qt.Vertical
    }

    Flickable {
        id: flick
        objectName: "pageFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + Dims.pageInsetTop + Dims.pageInsetBottom
        boundsBehavior: Flickable.StopAtBounds
        flickDeceleration: 2500
        maximumFlickVelocity: 4000
        pixelAligned: true
        Basic.ScrollIndicator.vertical: indicator

        Column {
            id: column
            x: Dims.pageInsetX
            y: Dims.pageInsetTop
            width: flick.width - 2 * Dims.pageInsetX
            spacing: page.spacing
        }
    }

    WatchRowFit {
        flickable: flick
        rows: column
    }
}
