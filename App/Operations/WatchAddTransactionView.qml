pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch
import TalliskWatch.Components

// Adds an operation, or changes the one whose id is `transactionID`. Shown as a sheet; "Сохранить"
// (at the end of the form and in the header opposite "Отмена") writes and closes it, "Отмена" closes
// it without writing. A new operation opens with the amount's keypad already on top.
WatchScrollPage {
    id: page
    objectName: "WatchAddTransactionView"
    title: form.title
    spacing: Dims.formSpacing
    actionSymbol: "checkmark"
    actionText: qsTr("Сохранить")
    actionEnabled: form.canSave
    onActionTriggered: page.save()

    property alias transactionID: form.transactionID

    function save() {
        if (form.save())
            page.navigation.dismiss()
    }

    // Once the sheet's own push is over.
    Component.onCompleted: {
        if (page.transactionID === "")
            openKeypad.start()
    }
    Timer {
        id: openKeypad
        interval: 0
        onTriggered: page.navigation.pushImmediately(keypad, {})
    }

    AddTransactionModel {
        id: form
        environment: page.environment
    }

    Column {
        id: kindColumn
        width: parent.width
        spacing: Dims.rowTextSpacing

        WatchText {
            objectName: "kindLabel"
            x: Dims.controlPaddingX
            width: parent.width - 2 * Dims.controlPaddingX
            text: qsTr("Тип")
            textStyle: "caption2"
            color: Theme.secondaryText
        }

        // Disabled for a balance adjustment, whose kind still shows plainly.
        Row {
            id: kinds
            objectName: "kindPicker"
            width: parent.width
            spacing: Dims.entrySpacing
            enabled: !form.isBalanceAdjustment
            readonly property real half: (width - spacing) / 2

            WatchButton {
                objectName: "kindExpense"
                width: kinds.half
                text: qsTr("Расход")
                textStyle: "caption"
                prominent: !form.isIncome
                tint: form.isIncome ? Theme.secondaryText : Theme.expenseFill
                opacity: kinds.enabled || prominent ? 1 : Theme.disabledOpacity
                onClicked: form.isIncome = false
            }
            WatchButton {
                objectName: "kindIncome"
                width: kinds.half
                text: qsTr("Доход")
                textStyle: "caption"
                prominent: form.isIncome
                tint: form.isIncome ? Theme.incomeFill : Theme.secondaryText
                opacity: kinds.enabled || prominent ? 1 : Theme.disabledOpacity
                onClicked: form.isIncome = true
            }
        }
    }

    FormRow {
        objectName: "amountRow"
        width: parent.width
        label: qsTr("Сумма")
        money: true
        value: form.amountValue
        placeholder: form.amountPlaceholder
        onClicked: page.navigation.push(keypad, {})
    }

    FormRow {
        objectName: "accountRow"
        visible: form.showsAccounts
        width: parent.width
        label: qsTr("Счёт")
        value: form.accountTitle
        onClicked: page.navigation.push(accountPicker, {})
    }

    FormRow {
        objectName: "currencyRow"
        visible: form.showsAccounts
        width: parent.width
        label: qsTr("Валюта")
        value: form.effectiveCurrency
        interactive: false
        enabled: true
    }

    FormRow {
        objectName: "categoryRow"
        width: parent.width
        label: qsTr("Категория")
        value: form.categoryTitle
        badgeEmoji: form.categoryEmoji
        badgeSymbol: form.categoryIcon
        badgeTint: Theme.resolve(form.categoryTint)
        enabled: !form.isBalanceAdjustment
        onClicked: page.navigation.push(categoryPicker, {})
    }

    // What this expense leaves of its category's limit this month.
    WatchText {
        objectName: "budgetEffect"
        visible: form.budgetEffect !== ""
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: form.budgetEffect
        textStyle: "caption2"
        color: form.budgetEffectIsOver ? Theme.expenseText : Theme.secondaryText
    }

    FormRow {
        objectName: "dateRow"
        width: parent.width
        label: qsTr("Дата")
        value: form.dateText
        onClicked: page.navigation.push(datePicker, {})
    }

    // The two days most operations fall on, one tap each; the wheels stay for any other.
    Row {
        id: quickDates
        width: parent.width
        spacing: Dims.entrySpacing
        readonly property real half: (width - spacing) / 2

        WatchButton {
            objectName: "quickToday"
            width: quickDates.half
            text: qsTr("Сегодня")
            textStyle: "caption"
            tint: form.daysAgo === 0 ? Theme.tint : Theme.secondaryText
            onClicked: form.chooseDaysAgo(0)
        }
        WatchButton {
            objectName: "quickYesterday"
            width: quickDates.half
            text: qsTr("Вчера")
            textStyle: "caption"
            tint: form.daysAgo === 1 ? Theme.tint : Theme.secondaryText
            onClicked: form.chooseDaysAgo(1)
        }
    }

    Basic.TextField {
        id: noteField
        objectName: "noteField"
        width: parent.width
        height: Dims.touchTarget
        text: form.note
        onTextEdited: form.note = text
        placeholderText: qsTr("Заметка")
        placeholderTextColor: Theme.secondaryText
        color: Theme.primaryText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSize("body")
        leftPadding: Dims.controlPaddingX
        rightPadding: Dims.controlPaddingX
        background: Rectangle {
            radius: Dims.controlRadius
            color: Theme.surface
            border.width: noteField.activeFocus ? Dims.hairline * 2 : 0
            border.color: Theme.tint
        }
    }

    WatchButton {
        objectName: "saveButton"
        width: parent.width
        text: qsTr("Сохранить")
        prominent: true
        tint: Theme.confirmFill
        enabled: form.canSave
        onClicked: page.save()
    }

    Component {
        id: keypad
        AmountKeypadPage {
            keypad: form.keypad
            title: qsTr("Сумма")
            text: form.amountDisplay
            placeholder: form.amountPlaceholder
        }
    }

    Component {
        id: accountPicker
        WatchChoiceList {
            title: qsTr("Счёт")
            options: form.accountChoices
            textRole: "display"
            selectedIndex: form.selectedAccountIndex
            onChosen: (index) => form.chooseAccount(index)
        }
    }

    Component {
        id: categoryPicker
        WatchChoiceList {
            title: qsTr("Категория")
            options: form.categories
            textRole: "name"
            emojiRole: "emoji"
            symbolRole: "symbol"
            tintRole: "tint"
            selectedIndex: form.selectedCategoryIndex
            onChosen: (index) => form.chooseCategory(index)
        }
    }

    Component {
        id: datePicker
        WatchDatePage {
            title: qsTr("Дата")
            year: form.dateYear
            month: form.dateMonth
            day: form.dateDay
            monthNames: form.monthNames
            onDayChosen: (y, m, d) => form.setDay(y, m, d)
        }
    }
}
