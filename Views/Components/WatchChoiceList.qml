pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A picker's options as a list: one row each, a check mark on the chosen one, a long text on two
// lines. Choosing goes back. The options are a list of texts, or a model (or list of maps) whose
// `textRole` gives the text; with `emojiRole`/`symbolRole` each row shows a category badge, tinted
// by the colour token in `tintRole`.
WatchScrollPage {
    id: list

    property var options: []
    property string textRole
    property string emojiRole
    property string symbolRole
    property string tintRole
    property int selectedIndex: -1
    signal chosen(int index)

    readonly property bool badges: emojiRole !== "" || symbolRole !== ""

    spacing: Dims.entrySpacing

    Repeater {
        model: list.options
        delegate: Basic.AbstractButton {
            id: option

            required property int index
            required property var model
            // A list of texts or maps gives each entry as `modelData`; an item model gives its roles.
            readonly property var entry: model.modelData !== undefined ? model.modelData : model
            function field(role) {
                if (role === "")
                    return ""
                const value = typeof entry === "object" ? entry[role] : entry
                return value !== undefined && value !== null ? String(value) : ""
            }
            readonly property bool chosenOne: index === list.selectedIndex

            objectName: "choice" + index
            width: list.rowWidth
            text: list.textRole !== "" ? field(list.textRole) : String(entry)
            implicitHeight: Math.max(Dims.touchTarget, content.implicitHeight + 2 * Dims.controlPaddingY)
            leftPadding: Dims.choicePaddingX
            rightPadding: Dims.choicePaddingX
            onClicked: {
                list.chosen(option.index)
                if (list.navigation)
                    list.navigation.pop()
            }

            background: Rectangle {
                radius: Dims.controlRadius
                color: Theme.over(option.chosenOne ? Theme.tint : Theme.secondaryText,
                                  option.down ? Theme.faintFillPressedOpacity : Theme.faintFillOpacity, Theme.background)
            }

            // Built at once: the control takes its size from this content.
            // qmllint disable deferred-property-id
            contentItem: Item {
                implicitHeight: content.implicitHeight
                Row {
                    id: content
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: Dims.choiceSpacing

                    CategoryIconView {
                        id: badge
                        objectName: "choiceBadge"
                        visible: list.badges
                        anchors.verticalCenter: parent.verticalCenter
                        emoji: option.field(list.emojiRole)
                        systemName: option.field(list.symbolRole)
                        tint: list.tintRole !== "" ? Theme.resolve(option.field(list.tintRole)) : Theme.tint
                        size: emoji !== "" ? Dims.badgeEmoji : Dims.badgeSymbol
                        containerSize: Dims.badgeContainer
                    }
                    WatchText {
                        objectName: "choiceText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: content.width - (badge.visible ? badge.width + content.spacing : 0)
                               - (check.visible ? check.width + content.spacing : 0)
                        text: option.text
                        textStyle: "caption"
                    }
                    SymbolIcon {
                        id: check
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkmark"
                        visible: option.chosenOne
                        size: Dims.iconMedium
                    }
                }
            }
        }
    }
}
