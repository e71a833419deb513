pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch
import TalliskWatch.Components

// Which ledger the watch works on: the personal one or a shared one, and joining a shared one by
// invitation code. Choosing a ledger switches the whole app to that ledger's own store.
WatchScrollPage {
    id: page
    objectName: "WatchLedgersView"
    title: qsTr("Бюджет")
    spacing: Dims.entrySpacing
    busy: ledgers.busy

    LedgersModel {
        id: ledgers
        environment: page.environment
        active: page.Basic.StackView.status === Basic.StackView.Active
    }

    Repeater {
        model: ledgers.choices
        delegate: Basic.AbstractButton {
            id: choice

            required property int index
            // The button's own `display` hides the role of that name: the roles come through `model`.
            required property var model
            readonly property bool chosenOne: model.key === ledgers.selectedID

            objectName: "ledgerChoice" + index
            width: page.rowWidth
            text: model.display
            enabled: !ledgers.busy
            opacity: enabled ? 1 : Theme.disabledOpacity
            implicitHeight: Math.max(Dims.touchTarget, choiceContent.implicitHeight + 2 * Dims.controlPaddingY)
            leftPadding: Dims.controlPaddingX
            rightPadding: Dims.controlPaddingX
            onClicked: ledgers.choose(choice.index)

            background: Rectangle {
                radius: Dims.controlRadius
                color: choice.down ? Theme.surfacePressed : Theme.surface
            }

            // Built at once: the control takes its size from this content.
            // qmllint disable deferred-property-id
            contentItem: Item {
                implicitHeight: choiceContent.implicitHeight
                Row {
                    id: choiceContent
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: Dims.choiceSpacing

                    WatchText {
                        objectName: "ledgerTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        width: choiceContent.width - check.width - choiceContent.spacing
                        text: choice.text
                        textStyle: "body"
                        lines: 1
                    }
                    SymbolIcon {
                        id: check
                        objectName: "ledgerCheck"
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkmark"
                        opacity: choice.chosenOne ? 1 : 0
                        size: Dims.iconMedium
                        color: Theme.tintText
                    }
                }
            }
        }
    }

    WatchText {
        objectName: "ledgersFooter"
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: qsTr("Данные каждого бюджета хранятся на часах отдельно.")
        textStyle: "footnote"
        color: Theme.secondaryText
        lines: 4
    }

    // The joining section stands apart from the list's footer.
    Item {
        width: parent.width
        height: Dims.entrySpacing
    }

    WatchText {
        objectName: "joinHeader"
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: qsTr("Присоединиться")
        textStyle: "footnote"
        color: Theme.secondaryText
    }

    WatchTextField {
        objectName: "codeField"
        width: parent.width
        text: ledgers.code
        onTextEdited: ledgers.code = text
        placeholderText: qsTr("Код приглашения")
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
    }

    WatchButton {
        objectName: "joinButton"
        width: parent.width
        text: qsTr("Присоединиться")
        enabled: ledgers.canJoin
        onClicked: ledgers.join()
    }

    WatchText {
        objectName: "ledgerMessage"
        visible: ledgers.message !== ""
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: ledgers.message
        textStyle: "footnote"
        color: Theme.secondaryText
        lines: 4
    }
}
