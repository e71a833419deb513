pragma ComponentBehavior: Bound
import QtQuick
import TalliskWatch
import TalliskWatch.Components

// Income, expense, their difference and the savings rate for this month, three months or a year,
// and where the money went by category. Each opening starts at this month.
WatchScrollPage {
    id: page
    objectName: "WatchAnalyticsView"
    title: qsTr("Аналитика")
    spacing: Dims.formSpacing

    AnalyticsModel {
        id: analytics
        environment: page.environment
    }

    // A label and its amount on one line; the amount shrinks, then wraps, before the label does.
    component FigureRow: Row {
        id: figure
        property string label
        property string amount
        property color tint: Theme.primaryText
        width: page.rowWidth
        spacing: Dims.rowSpacing
        WatchText {
            id: figureLabel
            objectName: figure.objectName + "Label"
            anchors.verticalCenter: parent.verticalCenter
            text: figure.label
            textStyle: "caption"
            color: figure.tint
            wrapMode: Text.NoWrap
        }
        MoneyText {
            objectName: figure.objectName + "Amount"
            anchors.verticalCenter: parent.verticalCenter
            width: figure.width - figureLabel.width - figure.spacing
            horizontalAlignment: Text.AlignRight
            amount: figure.amount
            textStyle: "caption"
            font.weight: Font.DemiBold
            color: figure.tint
        }
    }

    component SectionTitle: WatchText {
        x: Dims.controlPaddingX
        width: page.rowWidth - 2 * Dims.controlPaddingX
        textStyle: "headline"
    }

    FormRow {
        objectName: "periodRow"
        width: parent.width
        label: qsTr("Период")
        value: analytics.periodTitle
        onClicked: page.navigation.push(periodPicker, {})
    }

    SectionTitle {
        objectName: "totalsHeading"
        text: qsTr("Итоги")
    }

    Rectangle {
        id: totals
        objectName: "totalsCard"
        width: parent.width
        height: totalsColumn.implicitHeight + 2 * Dims.controlPaddingY
        radius: Dims.controlRadius
        color: Theme.surface

        Column {
            id: totalsColumn
            x: Dims.controlPaddingX
            y: Dims.controlPaddingY
            width: totals.width - 2 * Dims.controlPaddingX
            spacing: Dims.entrySpacing

            FigureRow {
                objectName: "incomeRow"
                width: totalsColumn.width
                label: qsTr("Доходы")
                amount: analytics.incomeText
                tint: Theme.incomeText
            }
            FigureRow {
                objectName: "expenseRow"
                width: totalsColumn.width
                label: qsTr("Расходы")
                amount: analytics.expenseText
                tint: Theme.expenseText
            }
            FigureRow {
                objectName: "resultRow"
                width: totalsColumn.width
                label: qsTr("Результат")
                amount: analytics.resultText
            }
            FigureRow {
                objectName: "savingsRow"
                width: totalsColumn.width
                label: qsTr("Сбережения")
                amount: analytics.savingsText
            }
            IconLabel {
                objectName: "missingRateWarning"
                visible: analytics.missingRateWarning !== ""
                text: analytics.missingRateWarning
                systemName: "exclamationmark.triangle"
                textStyle: "caption2"
                color: Theme.warningText
                maximumLineCount: 4
                availableWidth: totalsColumn.width
            }
        }
    }

    SectionTitle {
        objectName: "categoriesHeading"
        text: qsTr("Категории")
    }

    WatchText {
        objectName: "noSpending"
        visible: analytics.categories.count === 0
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: qsTr("Нет расходов")
        textStyle: "caption"
        color: Theme.secondaryText
    }

    Repeater {
        model: analytics.categories
        delegate: Rectangle {
            id: category

            required property string label
            required property string amountText
            required property real progress
            required property string tint
            readonly property color barColor: Theme.resolve(tint)

            objectName: "categoryRow"
            width: page.rowWidth
            height: categoryColumn.implicitHeight + 2 * Dims.controlPaddingY
            radius: Dims.controlRadius
            color: Theme.surface

            Column {
                id: categoryColumn
                x: Dims.controlPaddingX
                y: Dims.controlPaddingY
                width: category.width - 2 * Dims.controlPaddingX
                spacing: Dims.barSpacing

                Row {
                    width: parent.width
                    spacing: Dims.rowSpacing
                    TextMetrics {
                        id: nameMetrics
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textSize("caption")
                        font.weight: Theme.textWeight("caption")
                        text: category.label
                    }
                    TextMetrics {
                        id: amountMetrics
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textSize("caption2")
                        font.weight: Theme.textWeight("caption2")
                        text: category.amountText
                    }
                    WatchText {
                        id: categoryName
                        objectName: "categoryName"
                        anchors.verticalCenter: parent.verticalCenter
                        // Measured at full size: the fitted sizes depend on the widths given here.
                        width: Math.min(Math.ceil(nameMetrics.advanceWidth),
                                        Math.max(parent.width / 3,
                                                 parent.width - Math.ceil(amountMetrics.advanceWidth) - parent.spacing))
                        text: category.label
                        textStyle: "caption"
                        lines: 1
                    }
                    MoneyText {
                        id: categoryAmount
                        objectName: "categoryAmount"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - categoryName.width - parent.spacing
                        horizontalAlignment: Text.AlignRight
                        amount: category.amountText
                        textStyle: "caption2"
                        color: Theme.secondaryText
                    }
                }
                Rectangle {
                    objectName: "categoryBar"
                    width: parent.width
                    height: Dims.barHeight
                    radius: height / 2
                    color: Theme.faintFill(category.barColor)
                    Rectangle {
                        objectName: "categoryBarFill"
                        width: parent.width * category.progress
                        height: parent.height
                        radius: parent.radius
                        color: category.barColor
                    }
                }
            }
        }
    }

    Component {
        id: periodPicker
        WatchChoiceList {
            title: qsTr("Период")
            options: analytics.periodTitles
            selectedIndex: analytics.periodIndex
            onChosen: (index) => analytics.choosePeriod(index)
        }
    }
}
