pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch
import TalliskWatch.Components

// The home screen: the balance card, this month's tiles, quick entry, the feature entries and the
// newest operations. While it is the screen on top, it keeps the store in step with the server.
WatchScrollPage {
    id: page
    objectName: "WatchHomeView"
    title: home.title
    // The add button can lie below the first view (on a round screen; under the sync line and a
    // missing-rate warning on a rectangular one): a compact one in the title bar is always in reach.
    actionSymbol: "plus"
    actionText: qsTr("Добавить операцию")
    onActionTriggered: page.addTransaction()

    function addTransaction() {
        page.navigation.presentSheet(Qt.resolvedUrl("WatchAddTransactionView.qml"), {})
    }

    HomeScreenModel {
        id: home
        environment: page.environment
        active: page.Basic.StackView.status === Basic.StackView.Active
    }

    component WatchMetric: Rectangle {
        id: tile

        property string title
        property string symbol
        property string amount
        // The amount's and the symbol's colour.
        property color tint

        implicitHeight: tileColumn.implicitHeight + 2 * Dims.tilePadding
        radius: Dims.tileRadius

        Column {
            id: tileColumn
            x: Dims.tilePadding
            y: Dims.tilePadding
            width: tile.width - 2 * Dims.tilePadding
            spacing: Dims.tileSpacing

            IconLabel {
                text: tile.title
                systemName: tile.symbol
                textStyle: "caption2"
                color: Theme.secondaryText
                labelStyle: TintedIconLabelStyle { tint: tile.tint }
                availableWidth: tileColumn.width
            }
            MoneyText {
                objectName: tile.objectName + "Amount"
                width: tileColumn.width
                amount: tile.amount
                textStyle: "caption"
                font.weight: Font.Bold
                color: tile.tint
            }
        }
    }

    // Loaded from its file only while signed in: a signed-out watch's first frame pays nothing for it.
    // Under the title; on a round face under the balance card, which would not fit the circle below it.
    component SyncLineSlot: Loader {
        id: slot
        required property bool wanted
        active: home.showsSyncLine && slot.wanted
        visible: active
        width: page.rowWidth
        Component.onCompleted: slot.setSource(Qt.resolvedUrl("Parts/HomeSyncLine.qml"), {home: home, page: page})
    }

    SyncLineSlot {
        wanted: !Dims.round
    }

    IconLabel {
        objectName: "storeProblem"
        visible: text !== ""
        text: home.screenEnvironment?.store?.problem ?? ""
        systemName: "exclamationmark.triangle"
        textStyle: "caption2"
        color: TalliskPalette.expense
        maximumLineCount: 4
        availableWidth: parent.width
    }

    GradientRect {
        id: card
        objectName: "balanceCard"
        width: parent.width
        height: cardColumn.implicitHeight + 2 * Dims.cardPadding
        radius: Dims.cardRadius
        startColor: Theme.cardTop
        endColor: Theme.cardBottom

        Column {
            id: cardColumn
            x: Dims.cardPadding
            y: Dims.cardPadding
            width: card.width - 2 * Dims.cardPadding
            spacing: Dims.cardSpacing

            Row {
                spacing: Dims.headerRowSpacing
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "wallet.bifold"
                    size: Theme.textSize("caption2")
                    font.weight: Font.DemiBold
                    color: Theme.cardLabel
                }
                WatchText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Общий баланс")
                    textStyle: "caption"
                    color: Theme.cardLabel
                }
            }
            MoneyText {
                objectName: "balanceText"
                width: cardColumn.width
                amount: home.balanceText
                textStyle: "title3"
                font.weight: Font.Bold
                color: Theme.onFill
            }
            IconLabel {
                objectName: "missingRateWarning"
                visible: home.missingRateWarning !== ""
                text: home.missingRateWarning
                systemName: "exclamationmark.triangle"
                textStyle: "caption2"
                color: Theme.onFill
                maximumLineCount: 2
                availableWidth: cardColumn.width
            }
        }
    }

    SyncLineSlot {
        wanted: Dims.round
    }

    Row {
        id: tiles
        width: parent.width
        spacing: Dims.tileRowSpacing
        readonly property real tileWidth: (width - spacing) / 2
        readonly property real tileHeight: Math.max(incomeTile.implicitHeight, expenseTile.implicitHeight)

        WatchMetric {
            id: incomeTile
            objectName: "incomeTile"
            width: tiles.tileWidth
            height: tiles.tileHeight
            title: qsTr("Доходы")
            symbol: "arrow.down.left"
            amount: home.incomeText
            tint: Theme.incomeText
            color: Theme.incomeTile
        }
        WatchMetric {
            id: expenseTile
            objectName: "expenseTile"
            width: tiles.tileWidth
            height: tiles.tileHeight
            title: qsTr("Расходы")
            symbol: "arrow.up.right"
            amount: home.expenseText
            tint: Theme.expenseText
            color: Theme.expenseTile
        }
    }

    WatchButton {
        objectName: "addTransactionButton"
        width: parent.width
        text: qsTr("Добавить операцию")
        systemName: "plus.circle.fill"
        tint: TalliskPalette.forest
        prominent: true
        onClicked: page.addTransaction()
    }

    Column {
        id: entries
        width: parent.width
        spacing: Dims.entrySpacing

        Repeater {
            model: home.featureEntries
            delegate: NavigationEntry {
                id: entry
                required property string title
                required property string symbol
                required property string screen
                required property string entryName
                objectName: entry.entryName
                width: entries.width
                text: entry.title
                systemName: entry.symbol
                badgeCount: entry.screen === "WatchBudgetsView" ? home.overspentCount : 0
                onClicked: page.navigation.push(Qt.resolvedUrl(entry.screen + ".qml"), {})
            }
        }
    }

    WatchText {
        objectName: "recentHeading"
        visible: home.recentTransactions.count > 0
        text: qsTr("Последние")
        textStyle: "headline"
    }

    Repeater {
        model: home.recentTransactions
        delegate: Row {
            id: recentRow
            required property string categoryName
            required property string systemName
            required property string emoji
            required property string tint
            required property string amountText
            required property bool isIncome
            required property bool unsent
            objectName: "recentRow"
            width: page.rowWidth
            spacing: Dims.rowSpacing

            CategoryIconView {
                anchors.verticalCenter: parent.verticalCenter
                systemName: recentRow.systemName
                emoji: recentRow.emoji
                tint: Theme.resolve(recentRow.tint)
                size: recentRow.emoji !== "" ? Dims.badgeEmoji : Dims.badgeSymbol
                containerSize: Dims.badgeContainer
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: recentRow.width - Dims.badgeContainer - recentRow.spacing
                       - (recentRow.unsent ? Dims.unsentMark + recentRow.spacing : 0)
                spacing: Dims.rowTextSpacing
                WatchText {
                    objectName: "recentName"
                    width: parent.width
                    text: recentRow.categoryName
                    textStyle: "caption"
                }
                MoneyText {
                    objectName: "recentAmount"
                    width: parent.width
                    amount: recentRow.amountText
                    textStyle: "caption2"
                    font.weight: Font.DemiBold
                    color: recentRow.isIncome ? Theme.incomeText : Theme.secondaryText
                }
            }
            // Made only for a row that has one: the first frame pays nothing for rows without.
            Repeater {
                model: recentRow.unsent ? 1 : 0
                delegate: SymbolIcon {
                    objectName: "unsentMark"
                    y: (recentRow.height - height) / 2
                    width: Dims.unsentMark
                    name: "icloud.and.arrow.up"
                    size: Dims.unsentMark
                    color: Theme.secondaryText
                }
            }
        }
    }
}
