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
