import QtQuick
import TalliskWatch.Components

// A category badge: the emoji when there is one, otherwise the symbol; on a circle when a container
// size is given. The category's colour is its identity: a symbol sits on a disc of the full colour,
// drawn in black or white, whichever reads on it (a tinted symbol on a faint disc does not, for yellow
// or mint on a light screen); an emoji keeps a faint disc of the colour behind its own colours.
// A `swatch` shows the colour alone: its disc, outlined so that a light colour keeps its shape.
Item {
    id: badge

    property string systemName
    property string emoji
    property color tint: Theme.tint
    property real size: Dims.badgeSymbol
    // Absent (undefined): no circle, and the badge takes the glyph size plus a margin.
    property var containerSize: undefined
    property bool swatch: false

    readonly property bool hasContainer: containerSize !== undefined && containerSize !== null
    readonly property real side: hasContainer ? containerSize : size + Dims.badgeFreeMargin
    readonly property bool onDisc: hasContainer && emoji === ""

    implicitWidth: side
    implicitHeight: side

    Rectangle {
        objectName: "badgeDisc"
        anchors.fill: parent
        visible: badge.hasContainer
        radius: width / 2
        color: badge.onDisc ? badge.tint : Theme.withOpacity(badge.tint, Theme.badgeFillOpacity)
        border.width: badge.swatch ? Dims.hairline * 2 : 0
        border.color: Theme.secondaryText
    }

    Text {
        anchors.centerIn: parent
        visible: badge.emoji !== "" && !badge.swatch
        text: badge.emoji
        font.family: Theme.emojiFontFamily
        font.pixelSize: badge.size
        textFormat: Text.PlainText
    }

    SymbolIcon {
        objectName: "badgeGlyph"
        anchors.centerIn: parent
        visible: badge.emoji === "" && !badge.swatch
        name: badge.systemName
        size: badge.size
        font.weight: Font.Medium
        color: badge.onDisc ? Theme.inkOn(badge.tint) : badge.tint
    }
}
