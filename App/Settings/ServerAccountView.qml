pragma ComponentBehavior: Bound
import QtQuick
import TalliskWatch
import TalliskWatch.Components

// The server account: the server's address, signing in or registering, the working ledger, syncing
// and signing out. Every outcome arrives as the sync client's message at the bottom.
//
// With a keyboard (the simulator's window): Tab walks the fields and buttons in order, and Enter in
// a field presses its section's main button when it can be pressed.
WatchScrollPage {
    id: page
    objectName: "ServerAccountView"
    title: qsTr("Сервер")
    spacing: Dims.formSpacing
    busy: account.busy

    ServerAccountModel {
        id: account
        environment: page.environment
    }

    WatchText {
        objectName: "serverHeader"
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: qsTr("Сервер")
        textStyle: "footnote"
        color: Theme.secondaryText
    }

    WatchTextField {
        id: serverField
        objectName: "serverField"
        width: parent.width
        text: account.server
        placeholderText: account.serverPlaceholder
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        onTextEdited: account.server = text
        onAccepted: account.saveServer()
        onActiveFocusChanged: if (activeFocus) page.reveal(serverField)
    }

    // Right under the address, where the user is looking when the address cannot be saved.
    WatchText {
        id: serverError
        objectName: "serverError"
        visible: account.serverError !== ""
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: account.serverError
        textStyle: "footnote"
        color: Theme.errorText
        lines: 4
        onVisibleChanged: if (visible) page.revealInMiddle(serverError)
    }

    WatchButton {
        id: saveButton
        objectName: "saveServerButton"
        width: parent.width
        text: qsTr("Сохранить адрес")
        enabled: account.canSaveServer
        onClicked: account.saveServer()
        onActiveFocusChanged: if (activeFocus) page.reveal(saveButton)
    }

    WatchText {
        objectName: "accountHeader"
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: account.accountTitle
        textStyle: "footnote"
        color: Theme.secondaryText
    }

    FormRow {
        objectName: "signedInRow"
        visible: account.signedIn
        width: parent.width
        label: qsTr("Выполнен вход")
        value: account.signedInEmail
        interactive: false
        focusPolicy: Qt.NoFocus
    }

    // Under the account it is about: signed in for this run only, or why the stored one was not read.
    WatchText {
        objectName: "keychainProblem"
        visible: account.keychainProblem !== ""
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: account.keychainProblem
        textStyle: "footnote"
        color: Theme.errorText
        lines: 4
    }

    WatchTextField {
        id: emailField
        objectName: "emailField"
        visible: !account.signedIn
        width: parent.width
        text: account.email
        placeholderText: "Email"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        onTextEdited: account.email = text
        onAccepted: account.login()
        onActiveFocusChanged: if (activeFocus) page.reveal(emailField)
    }

    // The rule is too long for the field's placeholder on the wrist: it stands above the field.
    WatchText {
        objectName: "passwordLabel"
        visible: !account.signedIn
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: qsTr("Пароль (минимум 8 символов)")
        textStyle: "caption2"
        color: Theme.secondaryText
        lines: 2
    }

    WatchTextField {
        id: passwordField
        objectName: "passwordField"
        visible: !account.signedIn
        width: parent.width
        text: account.password
        placeholderText: qsTr("Пароль")
        echoMode: TextInput.Password
        inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        onTextEdited: account.password = text
        onAccepted: account.login()
        onActiveFocusChanged: if (activeFocus) page.reveal(passwordField)
    }

    WatchButton {
        id: loginButton
        objectName: "loginButton"
        visible: !account.signedIn
        width: parent.width
        text: qsTr("Войти")
        prominent: true
        enabled: account.canLogin
        onClicked: account.login()
        onActiveFocusChanged: if (activeFocus) page.reveal(loginButton)
    }

    WatchButton {
        id: registerButton
        objectName: "registerButton"
        visible: !account.signedIn
        width: parent.width
        text: qsTr("Зарегистрироваться")
        enabled: account.canRegister
        onClicked: account.registerAccount()
        onActiveFocusChanged: if (activeFocus) page.reveal(registerButton)
    }

    WatchText {
        objectName: "ledgerHeader"
        visible: account.showsLedger
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: qsTr("Пространство")
        textStyle: "footnote"
        color: Theme.secondaryText
    }

    // Opens also while the client is busy: choosing there waits, going back to the personal space does not.
    FormRow {
        id: ledgerRow
        objectName: "ledgerRow"
        visible: account.showsLedger
        width: parent.width
        label: qsTr("Бюджет")
        value: account.ledgerText
        onClicked: page.navigation.push(Qt.resolvedUrl("WatchLedgersView.qml"), {})
        onActiveFocusChanged: if (activeFocus) page.reveal(ledgerRow)
    }

    WatchText {
        objectName: "syncHeader"
        visible: account.signedIn
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: qsTr("Синхронизация")
        textStyle: "footnote"
        color: Theme.secondaryText
    }

    WatchButton {
        id: syncButton
        objectName: "syncButton"
        visible: account.signedIn
        width: parent.width
        text: qsTr("Синхронизировать сейчас")
        enabled: !account.busy
        onClicked: account.sync()
        onActiveFocusChanged: if (activeFocus) page.reveal(syncButton)
    }

    WatchButton {
        id: resyncButton
        objectName: "resyncButton"
        visible: account.signedIn
        width: parent.width
        text: qsTr("Полная пересинхронизация")
        enabled: !account.busy
        onClicked: page.navigation.push(resyncConfirm, {})
        onActiveFocusChanged: if (activeFocus) page.reveal(resyncButton)
    }

    // A labelled row like the form's, its date on one line so that the row fits the round face.
    Rectangle {
        objectName: "lastSyncRow"
        visible: account.signedIn && account.lastSyncText !== ""
        width: parent.width
        height: Math.max(Dims.touchTarget, lastSync.implicitHeight + 2 * Dims.controlPaddingY)
        radius: Dims.controlRadius
        color: Theme.surface

        Column {
            id: lastSync
            x: Dims.controlPaddingX
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * Dims.controlPaddingX
            spacing: Dims.rowTextSpacing
            WatchText {
                objectName: "lastSyncRowLabel"
                width: parent.width
                text: qsTr("Последняя")
                textStyle: "caption2"
                color: Theme.secondaryText
            }
            WatchText {
                objectName: "lastSyncRowValue"
                width: parent.width
                text: account.lastSyncText
                textStyle: "body"
                lines: 1
            }
        }
    }

    // Apart from the other buttons, and asked about first: a slip of the finger must not sign out.
    Item {
        visible: account.signedIn
        width: parent.width
        height: Dims.stackSpacing
    }

    WatchButton {
        id: logoutButton
        objectName: "logoutButton"
        visible: account.signedIn
        width: parent.width
        text: qsTr("Выйти")
        prominent: true
        tint: Theme.destructiveFill
        enabled: !account.busy
        onClicked: page.navigation.push(logoutConfirm, {})
        onActiveFocusChanged: if (activeFocus) page.reveal(logoutButton)
    }

    WatchText {
        objectName: "serverMessage"
        // An address that could not be saved is explained under its field instead.
        visible: account.message !== "" && account.message !== account.serverError
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: account.message
        textStyle: "footnote"
        color: Theme.secondaryText
        lines: 6
    }

    Component {
        id: resyncConfirm
        WatchConfirmPage {
            title: qsTr("Пересинхронизация")
            message: qsTr("Все данные будут отправлены и загружены заново. Это может занять время.")
            confirmText: qsTr("Начать")
            destructive: false
            onConfirmed: account.resync()
        }
    }

    Component {
        id: logoutConfirm
        WatchConfirmPage {
            title: qsTr("Выход")
            message: qsTr("Выйти из аккаунта? Данные на часах останутся.")
            confirmText: qsTr("Выйти")
            onConfirmed: account.logout()
        }
    }
}
