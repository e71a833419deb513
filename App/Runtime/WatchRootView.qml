import QtQuick
import TalliskWatch
import TalliskWatch.Components

// The window's content: the home screen in its navigation stack, below the currency context.
Item {
    id: root

    required property LedgerStore store
    required property ServerAccountStore account

    CurrencyContextProvider {
        id: currencyProvider
        store: root.store
    }

    ScreenEnvironment {
        id: environment
        store: root.store
        currencyContext: currencyProvider
        account: root.account
    }

    WatchNavigationStack {
        id: navigation
        objectName: "navigation"
        anchors.fill: parent
        focus: true
        environment: environment
        initialPage: Qt.resolvedUrl("WatchHomeView.qml")
    }
}
