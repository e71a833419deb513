pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A picker's options as a list: one row each, a check mark on the chosen one, a long text on two
// lines. Choosing goes back. The options are a list of texts, or a model (or list of maps) whose
// `textRole` gives the text; with `emojiRole`/`symbolRole` each row shows a category badge, tinted
// by the colour token in `tintRole`. With more than one column, a list of symbol names shows as a
// grid of their symbols, without the names: symbols are picked by their look.
WatchScrollPage {
    id: list

    property var options: []
    property string textRole
    property string emojiRole
    property string symbolRole
    property string tintRole
    // The options are colours: each badge is a swatch of its tint.
    property bool swatches: false
    property int selectedIndex: -1
    property int columns: 1
    signal chosen(int index)

    readonly property bool badges: emojiRole !== "" || symbolRole !== "" || swatches
    readonly property int optionCount: options && options.length !== undefined ? options.length : 0
    readonly property real cellSide: (rowWidth - (columns - 1) * spacing) / columns

    function choose(index) {
        list.chosen(index)
        if (list.navigation)
            list.navigation.pop()
    }

    spacing: Dims.entrySpacing

    // One line of the grid per row of the page, so that the round face fits each line on its own.
    Repeater {
        model: list.columns > 1 ? Math.ceil(list.optionCount / list.columns) : 0
        delegate: Row {
            id: gridLine
            required property int index
            spacing: list.spacing

            Repeater {
                model: Math.min(list.columns, list.optionCount - gridLine.index * list.columns)
                delegate: Basic.AbstractButton {
                    id: cell
                    required property int index
                    readonly property int option: gridLine.index * list.columns + index
                    readonly property bool chosenOne: option === list.selectedIndex

                    objectName: "choice" + option
                    width: list.cellSide
                    height: list.cellSide
                    text: String(list.options[option])
                    Accessible.name: text
                    onClicked: list.choose(cell.option)

                    background: Rectangle {
                        radius: Dims.controlRadius
                        color: Theme.over(cell.chosenOne ? Theme.tint : Theme.secondaryText,
                                          cell.down ? Theme.faintFillPressedOpacity : Theme.faintFillOpacity, Theme.background)
                    }
                    contentItem: Item {
                        CategoryIconView {
                            objectName: "choiceBadge"
                            anchors.centerIn: parent
                            systemName: cell.text
                            tint: Theme.tint
                            size: Dims.badgeEmoji
                            containerSize: Dims.badgeContainer
                        }
                    }
                }
            }
        }
    }

    Repeater {
        model: list.columns > 1 ? 0 : list.options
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
            onClicked: list.choose(option.index)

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
                        swatch: list.swatches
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
