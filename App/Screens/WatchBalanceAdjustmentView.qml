pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch
import TalliskWatch.Components

// Sets the total balance to what the user really has: the total now, the actual amount typed on the
// keypad, the difference once it is half a cent or more, and "Сохранить", which books the difference
// as one balance adjustment and goes back.
WatchScrollPage {
    id: page
    objectName: "WatchBalanceAdjustmentView"
    title: "Баланс"
    spacing: Dims.formSpacing

    BalanceAdjustmentModel {
        id: adjustment
        environment: page.environment as ScreenEnvironment
    }

    FormRow {
        objectName: "currentRow"
        width: parent.width
        label: "Сейчас"
        value: adjustment.currentText
        interactive: false
    }

    Row {
        id: desiredLine
        width: parent.width
        spacing: Dims.entrySpacing

        FormRow {
            objectName: "desiredRow"
            width: desiredLine.width - signButton.width - desiredLine.spacing
            label: "Фактически"
            value: adjustment.desiredValue
            onClicked: page.navigation.push(keypad, {})
        }

        // The keypad has no minus: an overdrawn balance gets its sign here.
        WatchButton {
            id: signButton
            objectName: "signButton"
            anchors.verticalCenter: parent.verticalCenter
            width: Dims.touchTarget
            text: "±"
            Accessible.name: "Сменить знак"
            onClicked: adjustment.toggleSign()
        }
    }

    FormRow {
        objectName: "differenceRow"
        visible: adjustment.showsDifference
        width: parent.width
        label: "Разница"
        value: adjustment.differenceText
        interactive: false
    }

    Basic.TextField {
        id: noteField
        objectName: "noteField"
        width: parent.width
        height: Dims.touchTarget
        text: adjustment.note
        onTextEdited: adjustment.note = text
        placeholderText: "Комментарий"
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
        enabled: adjustment.canSave
        onClicked: {
            if (adjustment.save())
                page.navigation.pop()
        }
    }

    Component {
        id: keypad
        WatchKeypadPage {
            title: "Фактически"
            text: adjustment.desiredText
            separator: adjustment.decimalSeparator
            onDigit: (value) => adjustment.typeDigit(value)
            onSeparatorTyped: adjustment.typeSeparator()
            onDeleted: adjustment.deleteBackward()
        }
    }
}
