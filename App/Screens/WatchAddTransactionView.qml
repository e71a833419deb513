import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch
import TalliskWatch.Components

// Adds an operation, or changes the one whose id is `transactionID`. Shown as a sheet; "Сохранить"
// writes and closes it, the sheet's "Отмена" closes it without writing.
WatchScrollPage {
    id: page
    objectName: "WatchAddTransactionView"
    title: form.title
    spacing: Dims.formSpacing

    property alias transactionID: form.transactionID

    AddTransactionModel {
        id: form
        environment: page.environment
    }

    Row {
        id: kinds
        objectName: "kindPicker"
        width: parent.width
        spacing: Dims.entrySpacing
        enabled: !form.isBalanceAdjustment
        opacity: enabled ? 1 : 0.45
        readonly property real half: (width - spacing) / 2

        WatchButton {
            objectName: "kindExpense"
            width: kinds.half
            text: "Расход"
            textStyle: "caption"
            prominent: !form.isIncome
            tint: form.isIncome ? Theme.secondaryText : TalliskPalette.expense
            onClicked: form.isIncome = false
        }
        WatchButton {
            objectName: "kindIncome"
            width: kinds.half
            text: "Доход"
            textStyle: "caption"
            prominent: form.isIncome
            tint: form.isIncome ? TalliskPalette.income : Theme.secondaryText
            onClicked: form.isIncome = true
        }
    }

    FormRow {
        objectName: "amountRow"
        width: parent.width
        label: "Сумма"
        value: form.amountText !== "" ? form.amountText : "0"
        onClicked: page.navigation.push(keypad, {})
    }

    FormRow {
        objectName: "accountRow"
        visible: form.showsAccounts
        width: parent.width
        label: "Счёт"
        value: form.accountTitle
        onClicked: page.navigation.push(accountPicker, {})
    }

    FormRow {
        objectName: "currencyRow"
        visible: form.showsAccounts
        width: parent.width
        label: "Валюта"
        value: form.effectiveCurrency
        interactive: false
        enabled: true
    }

    FormRow {
        objectName: "categoryRow"
        width: parent.width
        label: "Категория"
        value: form.categoryLabel
        enabled: !form.isBalanceAdjustment
        onClicked: page.navigation.push(categoryPicker, {})
    }

    FormRow {
        objectName: "dateRow"
        width: parent.width
        label: "Дата"
        value: form.dateText
        onClicked: page.navigation.push(datePicker, {})
    }

    Basic.TextField {
        id: noteField
        objectName: "noteField"
        width: parent.width
        height: Dims.touchTarget
        text: form.note
        onTextEdited: form.note = text
        placeholderText: "Заметка"
        placeholderTextColor: Theme.tertiaryText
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
        text: "Сохранить"
        prominent: true
        tint: TalliskPalette.forest
        enabled: form.canSave
        onClicked: {
            if (form.save())
                page.navigation.dismiss()
        }
    }

    Component {
        id: keypad
        WatchKeypadPage {
            title: "Сумма"
            text: form.amountText
            separator: form.decimalSeparator
            onDigit: (value) => form.typeDigit(value)
            onSeparatorTyped: form.typeSeparator()
            onDeleted: form.deleteBackward()
        }
    }

    Component {
        id: accountPicker
        WatchChoiceList {
            title: "Счёт"
            options: form.accountChoices
            selectedIndex: form.selectedAccountIndex
            onChosen: (index) => form.chooseAccount(index)
        }
    }

    Component {
        id: categoryPicker
        WatchChoiceList {
            title: "Категория"
            options: form.categories
            selectedIndex: form.selectedCategoryIndex
            onChosen: (index) => form.chooseCategory(index)
        }
    }

    Component {
        id: datePicker
        WatchDatePage {
            title: "Дата"
            year: form.dateYear
            month: form.dateMonth
            day: form.dateDay
            monthNames: form.monthNames
            onDayChosen: (y, m, d) => form.setDay(y, m, d)
        }
    }
}
