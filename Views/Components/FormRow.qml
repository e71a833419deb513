import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A form row: its label above the value, on a platter; tapping opens what changes the value. A row
// that cannot be changed (not interactive, or disabled) shows its value as plainly, without the chevron.
// With `badgeEmoji`, `badgeSymbol` or `badgeSwatch` a category badge stands before the value; a row
// whose value is the badge itself leaves `value` empty.
Basic.AbstractButton {
    id: row

    property string label
    property string value
    // Shown in the secondary colour while the value is empty.
    property string placeholder
    property bool interactive: true
    // The value is a money amount: it shrinks before it wraps.
    property bool money: false
    property string badgeEmoji
    property string badgeSymbol
    property color badgeTint: Theme.tint
    // The badge is the colour itself (a colour's row), not a symbol.
    property bool badgeSwatch: false

    readonly property bool changeable: interactive && enabled
    readonly property bool hasBadge: badgeEmoji !== "" || badgeSymbol !== "" || badgeSwatch

    implicitWidth: Dims.touchTarget * 3
    implicitHeight: Math.max(Dims.touchTarget, column.implicitHeight + 2 * Dims.controlPaddingY)
    leftPadding: Dims.controlPaddingX
    rightPadding: Dims.controlPaddingX
    hoverEnabled: false

    background: Rectangle {
        radius: Dims.controlRadius
        color: row.down && row.changeable ? Theme.surfacePressed : Theme.surface
    }

    // Built at once: the control takes its size from this content.
    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitHeight: column.implicitHeight
        Column {
            id: column
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (chevron.visible ? chevron.width + Dims.rowSpacing : 0)
            spacing: Dims.rowTextSpacing
            WatchText {
                objectName: row.objectName + "Label"
                width: parent.width
                text: row.label
                textStyle: "caption2"
                color: Theme.secondaryText
            }
            Row {
                width: parent.width
                spacing: Dims.labelIconSpacing * 2
                CategoryIconView {
                    id: badge
                    objectName: row.objectName + "Badge"
                    visible: row.hasBadge
                    anchors.verticalCenter: parent.verticalCenter
                    systemName: row.badgeSymbol
                    emoji: row.badgeEmoji
                    tint: row.badgeTint
                    swatch: row.badgeSwatch
                    size: row.badgeEmoji !== "" ? Dims.badgeEmoji : Dims.badgeSymbol
                    containerSize: Dims.badgeContainer
                }
                WatchText {
                    objectName: row.objectName + "Value"
                    visible: !row.money
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (badge.visible ? badge.width + parent.spacing : 0)
                    text: row.value !== "" ? row.value : row.placeholder
                    color: row.value !== "" ? Theme.primaryText : Theme.secondaryText
                    textStyle: "body"
                }
                MoneyText {
                    objectName: row.objectName + "Value"
                    visible: row.money
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (badge.visible ? badge.width + parent.spacing : 0)
                    amount: row.value !== "" ? row.value : row.placeholder
                    color: row.value !== "" ? Theme.primaryText : Theme.secondaryText
                    textStyle: "body"
                }
            }
        }
        SymbolIcon {
            id: chevron
            visible: row.changeable
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            size: Dims.iconSmall
            color: Theme.tertiaryText
        }
    }
}
