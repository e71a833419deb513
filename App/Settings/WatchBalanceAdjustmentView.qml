pragma ComponentBehavior: Bound
import QtQuick
import TalliskWatch
import TalliskWatch.Components

// Sets the total balance to what the user really has: the total now, the actual amount typed on the
// keypad, the difference once it is half a cent or more, and "Сохранить", which books the difference
// as one balance adjustment and goes back.
WatchScrollPage {
    id: page
    objectName: "WatchBalanceAdjustmentView"
    title: qsTr("Баланс")
    spacing: Dims.formSpacing

    BalanceAdjustmentModel {
        id: adjustment
        environment: page.environment
    }

    FormRow {
        objectName: "currentRow"
        width: page.rowWidth
        label: qsTr("Сейчас")
        value: adjustment.currentText
        money: true
        interactive: false
    }

    // As on the home card: a correction booked now would overshoot once the rate arrives.
    IconLabel {
        objectName: "missingRateWarning"
        visible: adjustment.missingRateWarning !== ""
        x: Dims.controlPaddingX
        text: adjustment.missingRateWarning
        systemName: "exclamationmark.triangle"
        textStyle: "caption2"
        color: Theme.warningText
        maximumLineCount: 4
        availableWidth: page.rowWidth - 2 * Dims.controlPaddingX
    }

    Row {
        id: desiredLine
        width: page.rowWidth
        spacing: Dims.entrySpacing

        FormRow {
            objectName: "desiredRow"
            width: desiredLine.width - signButton.width - desiredLine.spacing
            label: qsTr("Фактически")
            value: adjustment.desiredValue
            money: true
            onClicked: page.navigation.push(keypad, {})
        }

        // The keypad has no minus: an overdrawn balance gets its sign here.
        WatchButton {
            id: signButton
            objectName: "signButton"
            anchors.verticalCenter: parent.verticalCenter
            width: Dims.touchTarget
            text: "±"
            Accessible.name: qsTr("Сменить знак")
            onClicked: adjustment.toggleSign()
        }
    }

    FormRow {
        objectName: "differenceRow"
        visible: adjustment.showsDifference
        width: page.rowWidth
        label: qsTr("Разница")
        value: adjustment.differenceText
        money: true
        interactive: false
    }

    WatchTextField {
        objectName: "noteField"
        width: page.rowWidth
        text: adjustment.note
        onTextEdited: adjustment.note = text
        placeholderText: qsTr("Комментарий")
    }

    WatchButton {
        objectName: "saveButton"
        width: page.rowWidth
        text: qsTr("Сохранить")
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
        AmountKeypadPage {
            keypad: adjustment.keypad
            title: qsTr("Фактически")
            text: adjustment.desiredText
        }
    }
}
