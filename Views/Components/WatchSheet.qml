import QtQuick
import TalliskWatch.Components

// A sheet: a stack of its own over the whole screen, its root page with a cancel button. The page
// closes it with `navigation.dismiss()`.
Rectangle {
    id: sheet

    property PageEnvironment environment
    property PageNavigation presenter
    property var page
    property var pageProperties: ({})

    color: Theme.background
    // Keeps touches from reaching the screen underneath.
    MouseArea {
        anchors.fill: parent
    }

    WatchNavigationStack {
        id: sheetStack
        objectName: "sheetStack"
        anchors.fill: parent
        environment: sheet.environment
        cancelText: qsTr("Отмена")
        presenter: sheet.presenter
        initialPage: sheet.page
        initialProperties: sheet.pageProperties
    }
}
