pragma ComponentBehavior: Bound
import QtQuick
import TalliskWatch
import TalliskWatch.Components

// The limits of this month for every expense category, each typed on the keypad. Shown as a sheet;
// "Сохранить" (at the end of the form and in the header opposite "Отмена") writes and closes it,
// "Отмена" closes it without writing.
WatchScrollPage {
    id: page
    objectName: "WatchBudgetEditor"
    title: qsTr("Лимиты")
    spacing: Dims.formSpacing
    actionSymbol: "checkmark"
    actionText: qsTr("Сохранить")
    onActionTriggered: page.save()

    property alias monthStart: editor.monthStart

    function save() {
        if (editor.save())
            page.navigation.dismiss()
    }

    BudgetEditorModel {
        id: editor
        environment: page.environment
    }

    Repeater {
        model: editor.fields
        delegate: Column {
            id: field
            required property int index
            required property string name
            required property string label
            required property string emoji
            required property string symbol
            required property string tint
            required property string valueText
            required property int mergedCount
            width: page.rowWidth
            spacing: Dims.rowTextSpacing

            FormRow {
                objectName: "limitRow" + field.index
                width: parent.width
                label: field.label
                value: field.valueText
                placeholder: "0"
                money: true
                badgeEmoji: field.emoji
                badgeSymbol: field.symbol
                badgeTint: Theme.resolve(field.tint)
                onClicked: {
                    editor.beginEditing(field.name)
                    page.navigation.push(keypad, {})
                }
            }
            WatchText {
                objectName: "limitMerged" + field.index
                visible: field.mergedCount > 1
                x: Dims.controlPaddingX
                width: parent.width - 2 * Dims.controlPaddingX
                text: qsTr("Лимитов с этим именем: %n. Сохранится один.", "", field.mergedCount)
                textStyle: "caption2"
                color: Theme.secondaryText
            }
        }
    }

    WatchText {
        objectName: "editorProblem"
        visible: editor.problem !== ""
        width: parent.width
        text: editor.problem
        textStyle: "caption2"
        color: Theme.expenseText
    }

    WatchButton {
        objectName: "saveButton"
        width: parent.width
        text: qsTr("Сохранить")
        prominent: true
        tint: TalliskPalette.forest
        onClicked: page.save()
    }

    Component {
        id: keypad
        AmountKeypadPage {
            keypad: editor.keypad
            title: editor.editingName
            text: editor.editingText
        }
    }
}
