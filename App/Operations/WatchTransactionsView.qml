pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch
import TalliskWatch.Components

// Every operation, newest first, with a kind filter and a search over category names and notes. A
// tap opens the operation for editing; a swipe to the left uncovers its delete button, a full one
// deletes it at once; the header's plus adds one. Each opening starts with every kind and no search.
WatchPage {
    id: page
    objectName: "WatchTransactionsView"
    title: qsTr("Операции")
    actionSymbol: "plus"
    actionText: qsTr("Добавить операцию")
    onActionTriggered: page.navigation.presentSheet(Qt.resolvedUrl("WatchAddTransactionView.qml"), {})

    // The filter's options and the kinds they keep, in the same order.
    readonly property var filterTitles: [qsTr("Все"), qsTr("Расходы"), qsTr("Доходы")]
    readonly property var filterKinds: ["", "expense", "income"]

    TransactionListModel {
        id: operations
        environment: page.environment
    }

    Basic.ScrollIndicator {
        id: indicator
        parent: page
        anchors.top: page.top
        anchors.bottom: page.bottom
        anchors.topMargin: Dims.round ? Dims.pageInsetTop : 0
        anchors.bottomMargin: Dims.round ? Dims.pageInsetBottom : 0
        anchors.right: page.right
        anchors.rightMargin: Dims.round ? Dims.pageInsetX * 0.7 : 0
        orientation: Qt.Vertical
    }

    ListView {
        id: list
        objectName: "transactionList"
        anchors.fill: parent
        anchors.leftMargin: Dims.pageInsetX
        anchors.rightMargin: Dims.pageInsetX
        topMargin: Dims.pageInsetTop + filterRow.implicitHeight + listHeader.spacing + searchField.height + spacing
        // While the header is in view, all of it stays in view as its size settles.
        onTopMarginChanged: {
            if (!moving && contentY < originY)
                contentY = originY - topMargin
        }
        bottomMargin: Dims.pageInsetBottom
        spacing: Dims.entrySpacing
        boundsBehavior: Flickable.StopAtBounds
        flickDeceleration: 2500
        maximumFlickVelocity: 4000
        pixelAligned: true
        Basic.ScrollIndicator.vertical: indicator
        model: operations

        delegate: WatchSwipeRow {
            id: row

            required property int index
            required property string recordID
            required property string categoryName
            required property string systemName
            required property string emoji
            required property string tint
            required property string amountText
            required property bool isIncome
            required property string accountTitle
            required property bool unsent

            objectName: "transactionRow"
            width: list.width
            sidePadding: Dims.choicePaddingX
            problem: row.recordID === operations.problemID ? operations.problem : ""
            onClicked: page.navigation.presentSheet(Qt.resolvedUrl("WatchAddTransactionView.qml"), {transactionID: row.recordID})
            onActionTriggered: operations.remove(row.index)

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
                        anchors.verticalCenter: parent.verticalCenter
                        systemName: row.systemName
                        emoji: row.emoji
                        tint: Theme.resolve(row.tint)
                        size: row.emoji !== "" ? Dims.badgeEmoji : Dims.badgeSymbol
                        containerSize: Dims.badgeContainer
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: content.width - badge.width - content.spacing
                               - (mark.visible ? mark.width + content.spacing : 0)
                        spacing: Dims.rowTextSpacing
                        WatchText {
                            objectName: "transactionName"
                            width: parent.width
                            text: row.categoryName
                            textStyle: "caption"
                            lines: 1
                        }
                        MoneyText {
                            objectName: "transactionAmount"
                            width: parent.width
                            amount: row.amountText
                            textStyle: "caption2"
                            font.weight: Font.DemiBold
                            color: row.isIncome ? Theme.incomeText : Theme.secondaryText
                        }
                        WatchText {
                            objectName: "transactionAccount"
                            visible: row.accountTitle !== ""
                            width: parent.width
                            text: row.accountTitle
                            textStyle: "caption2"
                            color: Theme.secondaryText
                            lines: 1
                        }
                    }
                    SymbolIcon {
                        id: mark
                        objectName: "unsentMark"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.unsent
                        name: "icloud.and.arrow.up"
                        size: Dims.unsentMark
                        color: Theme.secondaryText
                    }
                }
            }
        }
    }

    WatchRowFit {
        flickable: list
    }

    // The filter and the search scroll with the rows, above the first of them. (Not the list's
    // header: this Qt makes a header outside the context its component is bound to.)
    Column {
        id: listHeader
        parent: list.contentItem
        y: list.originY - height - list.spacing
        width: list.width
        spacing: Dims.entrySpacing

        FormRow {
            id: filterRow
            objectName: "filterRow"
            width: parent.width
            label: qsTr("Фильтр")
            value: page.filterTitles[Math.max(0, page.filterKinds.indexOf(operations.kindFilter))]
            onClicked: page.navigation.push(filterPicker, {})
        }

        Basic.TextField {
            id: searchField
            objectName: "searchField"
            width: parent.width
            height: Dims.touchTarget
            text: operations.searchText
            onTextEdited: operations.searchText = text
            placeholderText: qsTr("Поиск")
            placeholderTextColor: Theme.secondaryText
            color: Theme.primaryText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSize("body")
            leftPadding: Dims.controlPaddingX + Dims.iconSmall + Dims.labelIconSpacing * 2
            rightPadding: Dims.controlPaddingX
            inputMethodHints: Qt.ImhNoPredictiveText
            background: Rectangle {
                radius: Dims.controlRadius
                color: Theme.surface
                border.width: searchField.activeFocus ? Dims.hairline * 2 : 0
                border.color: Theme.tint
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    x: Dims.controlPaddingX
                    name: "magnifyingglass"
                    size: Dims.iconSmall
                    color: Theme.secondaryText
                }
            }
        }
    }

    Component {
        id: filterPicker
        WatchChoiceList {
            title: qsTr("Фильтр")
            options: page.filterTitles
            selectedIndex: page.filterKinds.indexOf(operations.kindFilter)
            onChosen: (index) => operations.kindFilter = page.filterKinds[index]
        }
    }
}
