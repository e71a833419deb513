pragma ComponentBehavior: Bound
import QtQuick
import TalliskWatch
import TalliskWatch.Components

// This month's spending limits, each on a card: its category, what is spent in the base currency, a
// bar of spent over limit and the limit. A budget spent beyond its limit comes first and says by how
// much, its amount and bar in the expense colour. The pencil opens the editor of this month's limits.
WatchScrollPage {
    id: page
    objectName: "WatchBudgetsView"
    title: qsTr("Бюджеты")
    spacing: Dims.entrySpacing
    actionSymbol: "pencil"
    actionText: qsTr("Изменить лимиты")
    onActionTriggered: page.navigation.presentSheet(Qt.resolvedUrl("WatchBudgetEditor.qml"), { monthStart: budgets.monthStart })

    BudgetsModel {
        id: budgets
        environment: page.environment
    }

    WatchText {
        objectName: "noBudgets"
        visible: budgets.isEmpty
        width: parent.width
        text: qsTr("Лимиты не заданы")
        color: Theme.secondaryText
    }

    Repeater {
        model: budgets.budgets
        delegate: Rectangle {
            id: budgetRow
            required property string name
            required property string emoji
            required property string spentText
            required property real progress
            required property string limitText
            required property string overText
            readonly property bool over: overText !== ""
            objectName: "budgetRow"
            width: page.rowWidth
            height: budgetColumn.implicitHeight + 2 * Dims.controlPaddingY
            radius: Dims.controlRadius
            color: Theme.surface

            Column {
                id: budgetColumn
                x: Dims.controlPaddingX
                y: Dims.controlPaddingY
                width: budgetRow.width - 2 * Dims.controlPaddingX
                spacing: Dims.budgetLineSpacing

                // The name and the amount side by side; the amount under the name when both do not fit.
                Item {
                    id: line
                    readonly property real emojiWidth: emojiText.visible ? emojiText.width + title.spacing : 0
                    readonly property bool stacked: emojiWidth + nameMetrics.advanceWidth + Dims.rowSpacing + spentMetrics.advanceWidth > width
                    width: parent.width
                    height: stacked ? title.height + Dims.rowTextSpacing + spent.height : Math.max(title.height, spent.height)

                    TextMetrics {
                        id: nameMetrics
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textSize("body")
                        text: budgetRow.name
                    }
                    TextMetrics {
                        id: spentMetrics
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textSize("caption2")
                        font.weight: Font.DemiBold
                        text: budgetRow.spentText
                    }
                    Row {
                        id: title
                        y: line.stacked ? 0 : (line.height - height) / 2
                        width: line.stacked ? line.width : line.width - spent.width - Dims.rowSpacing
                        spacing: Dims.labelIconSpacing
                        Text {
                            id: emojiText
                            anchors.verticalCenter: parent.verticalCenter
                            visible: budgetRow.emoji !== ""
                            text: budgetRow.emoji
                            font.family: Theme.emojiFontFamily
                            font.pixelSize: Theme.textSize("body")
                            textFormat: Text.PlainText
                        }
                        WatchText {
                            objectName: "budgetName"
                            anchors.verticalCenter: parent.verticalCenter
                            width: title.width - line.emojiWidth
                            text: budgetRow.name
                            lines: line.stacked ? 2 : 1
                        }
                    }
                    MoneyText {
                        id: spent
                        objectName: "budgetSpent"
                        anchors.right: parent.right
                        y: line.stacked ? title.height + Dims.rowTextSpacing : (line.height - height) / 2
                        width: line.stacked ? line.width : Math.ceil(spentMetrics.advanceWidth) + 1
                        horizontalAlignment: Text.AlignRight
                        amount: budgetRow.spentText
                        textStyle: "caption2"
                        font.weight: Font.DemiBold
                        color: budgetRow.over ? Theme.expenseText : Theme.primaryText
                    }
                }

                Rectangle {
                    objectName: "budgetBar"
                    width: parent.width
                    height: Dims.barHeight
                    radius: height / 2
                    color: Theme.separator
                    Rectangle {
                        objectName: "budgetBarFill"
                        width: parent.width * budgetRow.progress
                        height: parent.height
                        radius: height / 2
                        color: budgetRow.over ? Theme.expenseText : Theme.tintText
                    }
                }

                WatchText {
                    objectName: "budgetLimit"
                    width: parent.width
                    text: budgetRow.limitText
                    textStyle: "caption2"
                    color: Theme.secondaryText
                }

                IconLabel {
                    objectName: "budgetOver"
                    visible: budgetRow.over
                    text: budgetRow.overText
                    systemName: "exclamationmark.triangle"
                    textStyle: "caption2"
                    color: Theme.expenseText
                    availableWidth: parent.width
                }
            }
        }
    }
}
