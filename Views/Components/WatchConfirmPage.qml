import QtQuick
import TalliskWatch.Components

// A question before an action that is hard to undo: what it will do, the action's own button and
// "Отмена". Either button goes back; the action's button then emits `confirmed`.
WatchScrollPage {
    id: confirm

    property string message
    property string confirmText
    property bool destructive: true
    signal confirmed()

    spacing: Dims.formSpacing

    WatchText {
        objectName: "confirmMessage"
        x: Dims.controlPaddingX
        width: confirm.rowWidth - 2 * Dims.controlPaddingX
        text: confirm.message
        textStyle: "body"
        lines: 6
    }

    WatchButton {
        objectName: "confirmButton"
        width: confirm.rowWidth
        text: confirm.confirmText
        prominent: true
        tint: confirm.destructive ? Theme.destructiveFill : Theme.confirmFill
        onClicked: {
            // Back first: the action may rebuild the screens underneath (signing out leaves a shared ledger).
            confirm.navigation.pop()
            confirm.confirmed()
        }
    }

    WatchButton {
        objectName: "cancelButton"
        width: confirm.rowWidth
        text: qsTr("Отмена")
        onClicked: confirm.navigation.pop()
    }
}
