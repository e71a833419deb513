pragma ComponentBehavior: Bound
import QtQuick
import TalliskWatch
import TalliskWatch.Components

// The open ledger's accounts: the total in the base currency, each account's balance in its own
// currency, and per currency the operations booked without an account. Accounts are made on the
// user's other devices; nothing here reacts to a tap.
WatchScrollPage {
    id: page
    objectName: "WatchAccountsView"
    title: qsTr("Счета")
    spacing: Dims.entrySpacing

    AccountsModel {
        id: accounts
        environment: page.environment
    }

    WatchText {
        objectName: "totalHeader"
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: qsTr("Всего, %1").arg(accounts.baseCurrency)
        textStyle: "footnote"
        color: Theme.secondaryText
    }

    Rectangle {
        id: totalPlatter
        width: parent.width
        height: totalColumn.implicitHeight + 2 * Dims.controlPaddingY
        radius: Dims.controlRadius
        color: Theme.surface

        Column {
            id: totalColumn
            x: Dims.controlPaddingX
            y: Dims.controlPaddingY
            width: totalPlatter.width - 2 * Dims.controlPaddingX
            spacing: Dims.rowTextSpacing

            MoneyText {
                objectName: "totalText"
                width: totalColumn.width
                amount: accounts.totalText
                textStyle: "headline"
                font.weight: Font.DemiBold
            }
            IconLabel {
                objectName: "missingRateWarning"
                visible: accounts.missingRateWarning !== ""
                text: accounts.missingRateWarning
                systemName: "exclamationmark.triangle"
                textStyle: "caption2"
                color: Theme.warningText
                maximumLineCount: 4
                availableWidth: totalColumn.width
            }
        }
    }

    WatchText {
        objectName: "noAccountsText"
        visible: !accounts.hasAccounts
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: qsTr("Счетов пока нет. Их создают на телефоне или компьютере.")
        textStyle: "footnote"
        color: Theme.secondaryText
        lines: 4
    }

    Repeater {
        model: accounts.rows
        delegate: Rectangle {
            id: balanceRow

            required property string title
            required property string symbol
            required property string tint
            required property string amountText
            required property bool negative

            objectName: "balanceRow"
            width: page.rowWidth
            height: Math.max(Dims.touchTarget, rowContent.implicitHeight + 2 * Dims.controlPaddingY)
            radius: Dims.controlRadius
            color: Theme.surface

            Row {
                id: rowContent
                x: Dims.choicePaddingX
                anchors.verticalCenter: parent.verticalCenter
                width: balanceRow.width - 2 * Dims.choicePaddingX
                spacing: Dims.choiceSpacing

                CategoryIconView {
                    anchors.verticalCenter: parent.verticalCenter
                    systemName: balanceRow.symbol
                    tint: Theme.resolve(balanceRow.tint)
                    size: Dims.badgeSymbol
                    containerSize: Dims.badgeContainer
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: rowContent.width - Dims.badgeContainer - rowContent.spacing
                    spacing: Dims.rowTextSpacing
                    WatchText {
                        objectName: "balanceTitle"
                        width: parent.width
                        text: balanceRow.title
                        textStyle: "caption"
                        lines: 1
                    }
                    MoneyText {
                        objectName: "balanceAmount"
                        width: parent.width
                        amount: balanceRow.amountText
                        textStyle: "caption2"
                        color: balanceRow.negative ? Theme.expenseText : Theme.secondaryText
                    }
                }
            }
        }
    }
}
