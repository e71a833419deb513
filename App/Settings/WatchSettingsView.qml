pragma ComponentBehavior: Bound
import QtQuick
import TalliskWatch
import TalliskWatch.Components

// The base currency and the colour theme, the way to the server account, where the data is kept and
// the version. A choice takes effect at once on every screen.
WatchScrollPage {
    id: page
    objectName: "WatchSettingsView"
    title: qsTr("Настройки")
    spacing: Dims.formSpacing

    SettingsModel {
        id: settings
        environment: page.environment
    }

    FormRow {
        objectName: "currencyRow"
        width: page.rowWidth
        label: qsTr("Валюта")
        value: settings.baseCurrency
        onClicked: page.navigation.push(currencyPicker, {})
    }

    FormRow {
        objectName: "themeRow"
        width: page.rowWidth
        label: qsTr("Тема")
        value: settings.themeText
        onClicked: page.navigation.push(themePicker, {})
    }

    NavigationEntry {
        objectName: "serverEntry"
        width: page.rowWidth
        text: qsTr("Сервер")
        systemName: "server.rack"
        onClicked: page.navigation.push(Qt.resolvedUrl("ServerAccountView.qml"), {})
    }

    IconLabel {
        objectName: "storageLabel"
        x: Dims.controlPaddingX
        text: qsTr("Локально; синхронизация через сервер")
        systemName: "internaldrive.fill"
        textStyle: "footnote"
        color: Theme.secondaryText
        availableWidth: page.rowWidth - 2 * Dims.controlPaddingX
    }

    FormRow {
        objectName: "versionRow"
        width: page.rowWidth
        label: qsTr("Версия")
        value: settings.version
        interactive: false
    }

    Component {
        id: currencyPicker
        WatchChoiceList {
            title: qsTr("Валюта")
            options: settings.currencyChoices
            textRole: "display"
            selectedIndex: settings.selectedCurrencyIndex
            onChosen: (index) => settings.chooseCurrency(index)
        }
    }

    Component {
        id: themePicker
        WatchChoiceList {
            title: qsTr("Тема")
            options: settings.themeChoices
            textRole: "display"
            selectedIndex: settings.selectedThemeIndex
            onChosen: (index) => settings.chooseTheme(index)
        }
    }
}
