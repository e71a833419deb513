import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A screen of the navigation stack: a title for the header and a vertically scrolling column of
// content, kept inside the safe part of a round screen.
FocusScope {
    id: page

    property string title
    // What every screen below the root shares: the store, the currency context and the sync client.
    property QtObject environment
    // The stack that shows this page: push(), pop(), presentSheet(), dismissSheet().
    property Item navigation
    property real spacing: Dims.stackSpacing
    default property alias content: column.data
    readonly property alias flickable: flick

    Basic.ScrollIndicator {
        id: indicator
        parent: page
        anchors.top: page.top
        anchors.bottom: page.bottom
        anchors.right: page.right
        anchors.rightMargin: Dims.round ? Dims.roundInset * 0.4 : 0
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
}
