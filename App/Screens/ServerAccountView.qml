import QtQuick
import TalliskWatch.Components

// Not built yet: only the screen's title.
WatchScrollPage {
    objectName: "ServerAccountView"
    title: "Сервер"
}
