import QtQuick
import TalliskWatch.Components

// A category badge: the emoji when there is one, otherwise the tinted symbol; on a faint circle of
// the tint when a container size is given.
Item {
    id: badge

    property string systemName
    property string emoji
    property color tint: Theme.tint
    property real size: Dims.badgeSymbol
    // Absent (undefined): no circle, and the badge takes the glyph size plus a margin.
    property var containerSize: undefined

    readonly property bool hasContainer: containerSize !== undefined && containerSize !== null
    readonly property real side: hasContainer ? containerSize : size + Dims.badgeFreeMargin

    implicitWidth: side
    implicitHeight: side

    Rectangle {
        anchors.fill: parent
        visible: badge.hasContainer
        radius: width / 2
        color: Theme.withOpacity(badge.tint, Theme.badgeFillOpacity)
    }

    Text {
        anchors.centerIn: parent
        visible: badge.emoji !== ""
        text: badge.emoji
        font.family: Theme.emojiFontFamily
        font.pixelSize: badge.size
        textFormat: Text.PlainText
    }

    SymbolIcon {
        anchors.centerIn: parent
        visible: badge.emoji === ""
        name: badge.systemName
        size: badge.size
        font.weight: Font.Medium
        color: badge.tint
    }
}
