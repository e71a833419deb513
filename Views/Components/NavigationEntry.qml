import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A row that opens another screen: symbol, title, a count that wants attention, and a chevron.
Basic.AbstractButton {
    id: entry

    property string systemName
    property color tint: Theme.tintText
    // Shown as a badge before the chevron when above zero.
    property int badgeCount: 0

    implicitWidth: Dims.touchTarget * 3
    implicitHeight: Math.max(Dims.touchTarget, row.implicitHeight + 2 * Dims.controlPaddingY)
    leftPadding: Dims.controlPaddingX
    rightPadding: Dims.controlPaddingX

    background: Rectangle {
        radius: Dims.controlRadius
        color: entry.down ? Theme.surfacePressed : Theme.surface
    }

    // Built at once: the control takes its size from this content.
    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: Dims.rowSpacing
            SymbolIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                name: entry.systemName
                size: Dims.iconMedium
                color: entry.tint
            }
            WatchText {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - icon.width - chevron.width - 2 * row.spacing
                       - (countBadge.visible ? countBadge.width + row.spacing : 0)
                text: entry.text
                textStyle: "body"
            }
            Rectangle {
                id: countBadge
                objectName: entry.objectName + "Badge"
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.badgeCount > 0
                width: Math.max(height, countText.implicitWidth + 2 * Dims.countBadgePaddingX)
                height: Dims.countBadgeHeight
                radius: height / 2
                color: Theme.expenseFill
                WatchText {
                    id: countText
                    objectName: entry.objectName + "BadgeText"
                    anchors.centerIn: parent
                    text: String(entry.badgeCount)
                    textStyle: "caption2"
                    font.weight: Font.Bold
                    color: Theme.onFill
                    autoFit: false
                    wrapMode: Text.NoWrap
                }
            }
            SymbolIcon {
                id: chevron
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"
                size: Dims.iconSmall
                color: Theme.tertiaryText
            }
        }
    }
}
