pragma ComponentBehavior: Bound
import QtQuick
import TalliskWatch
import TalliskWatch.Components

// Makes a custom category, or changes the one whose id is `categoryID`. Shown as a sheet; "Сохранить"
// writes and closes it, and is off while the name is empty or taken. A category a sync deleted while
// the form was open is said to be gone, and the button makes it again.
WatchScrollPage {
    id: page
    objectName: "WatchCategoryEditor"
    title: editor.title
    spacing: Dims.formSpacing
    actionSymbol: "checkmark"
    actionText: saveButton.text
    actionEnabled: editor.canSave
    onActionTriggered: page.save()

    property alias categoryID: editor.categoryID

    function save() {
        if (editor.save())
            page.navigation.dismiss()
    }

    CategoryEditorModel {
        id: editor
        environment: page.environment
    }

    IconLabel {
        objectName: "deletedElsewhereText"
        visible: editor.deletedElsewhere
        text: qsTr("Категория удалена на другом устройстве.")
        systemName: "exclamationmark.triangle"
        textStyle: "footnote"
        color: Theme.errorText
        maximumLineCount: 3
        availableWidth: parent.width
    }

    Column {
        width: parent.width
        spacing: Dims.rowTextSpacing

        WatchText {
            x: Dims.controlPaddingX
            width: parent.width - 2 * Dims.controlPaddingX
            text: qsTr("Название")
            textStyle: "caption2"
            color: Theme.secondaryText
        }
        WatchTextField {
            objectName: "nameField"
            width: parent.width
            text: editor.name
            placeholderText: qsTr("Название")
            onTextEdited: editor.name = text
        }
    }

    WatchText {
        objectName: "duplicateText"
        visible: editor.showsDuplicate
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: qsTr("Название уже занято")
        textStyle: "footnote"
        color: Theme.errorText
    }

    Column {
        width: parent.width
        spacing: Dims.rowTextSpacing

        WatchText {
            x: Dims.controlPaddingX
            width: parent.width - 2 * Dims.controlPaddingX
            text: qsTr("Тип")
            textStyle: "caption2"
            color: Theme.secondaryText
        }

        // The kind of a stored category cannot change; it still shows plainly.
        Row {
            id: kinds
            objectName: "kindPicker"
            width: parent.width
            spacing: Dims.entrySpacing
            enabled: !editor.isEditing
            readonly property real half: (width - spacing) / 2

            WatchButton {
                objectName: "kindExpense"
                width: kinds.half
                text: qsTr("Расход")
                textStyle: "caption"
                prominent: !editor.isIncome
                tint: editor.isIncome ? Theme.secondaryText : Theme.expenseFill
                opacity: kinds.enabled || prominent ? 1 : Theme.disabledOpacity
                onClicked: editor.isIncome = false
            }
            WatchButton {
                objectName: "kindIncome"
                width: kinds.half
                text: qsTr("Доход")
                textStyle: "caption"
                prominent: editor.isIncome
                tint: editor.isIncome ? Theme.incomeFill : Theme.secondaryText
                opacity: kinds.enabled || prominent ? 1 : Theme.disabledOpacity
                onClicked: editor.isIncome = true
            }
        }
    }

    WatchToggle {
        objectName: "emojiToggle"
        width: parent.width
        text: qsTr("Эмодзи")
        checked: editor.usesEmoji
        onToggled: editor.usesEmoji = checked
    }

    WatchTextField {
        objectName: "emojiField"
        visible: editor.usesEmoji
        width: parent.width
        text: editor.emoji
        placeholderText: qsTr("Эмодзи")
        font.family: Theme.emojiFontFamily
        onTextEdited: editor.emoji = text
    }

    FormRow {
        objectName: "emojiRow"
        visible: editor.usesEmoji
        width: parent.width
        label: qsTr("Готовые")
        badgeEmoji: editor.emoji
        value: editor.selectedEmojiIndex >= 0 ? "" : "—"
        onClicked: page.navigation.push(emojiPicker, {})
    }

    FormRow {
        objectName: "iconRow"
        visible: !editor.usesEmoji
        width: parent.width
        label: qsTr("Иконка")
        // The symbol itself: its name is for storage.
        value: ""
        badgeSymbol: editor.icon
        badgeTint: Theme.resolve(editor.colorTint)
        onClicked: page.navigation.push(iconPicker, {})
    }

    FormRow {
        objectName: "colorRow"
        width: parent.width
        label: qsTr("Цвет")
        value: editor.colorName
        badgeSwatch: true
        badgeTint: Theme.resolve(editor.colorTint)
        onClicked: page.navigation.push(colorPicker, {})
    }

    WatchButton {
        id: saveButton
        objectName: "saveButton"
        width: parent.width
        text: editor.deletedElsewhere ? qsTr("Создать заново") : qsTr("Сохранить")
        prominent: true
        tint: Theme.confirmFill
        enabled: editor.canSave
        onClicked: page.save()
    }

    Component {
        id: emojiPicker
        WatchChoiceList {
            title: qsTr("Готовые")
            options: editor.emojiChoices
            textRole: "display"
            emojiRole: "emoji"
            selectedIndex: editor.selectedEmojiIndex
            onChosen: (index) => editor.chooseEmoji(index)
        }
    }

    Component {
        id: iconPicker
        WatchChoiceList {
            title: qsTr("Иконка")
            options: editor.iconNames
            columns: 4
            selectedIndex: editor.selectedIconIndex
            onChosen: (index) => editor.chooseIcon(index)
        }
    }

    Component {
        id: colorPicker
        WatchChoiceList {
            title: qsTr("Цвет")
            options: editor.colorChoices
            textRole: "display"
            tintRole: "tint"
            swatches: true
            selectedIndex: editor.selectedColorIndex
            onChosen: (index) => editor.chooseColor(index)
        }
    }
}
