import QtQuick
import QtQuick.Window
import TalliskWatch
import TalliskWatch.Components

// The app's one window. The scope preference picks the store; a new scope builds the whole screen
// tree again on the new store, so no screen, sheet or state of the old one survives.
Window {
    id: window

    required property TalliskWatchApp app
    property real screenWidth: 198
    property real screenHeight: 242
    property bool round: false

    width: screenWidth
    height: screenHeight
    visible: true
    title: "TalliskWatch"
    color: Theme.background

    Binding { target: Dims; property: "screenWidth"; value: window.screenWidth }
    Binding { target: Dims; property: "screenHeight"; value: window.screenHeight }
    Binding { target: Dims; property: "round"; value: window.round }
    Binding { target: Theme; property: "dark"; value: window.app.dark }

    Loader {
        id: scene
        objectName: "scene"
        anchors.fill: parent
        focus: true

        property string scope: window.app.ledgerScope
        onScopeChanged: {
            active = false
            active = true
        }

        // The Loader builds the tree in a context of its own, which a bound component may not be
        // created in: this component reaches the window unbound.
        // qmllint disable unqualified
        sourceComponent: Component {
            WatchRootView {
                store: window.app.store
                account: window.app.account
            }
        }
        // qmllint enable unqualified
    }

    // On a round screen, what lies outside the circle.
    Rectangle {
        visible: window.round
        anchors.centerIn: parent
        readonly property real edge: Math.min(window.width, window.height) / 2
        width: 2 * (edge + border.width)
        height: width
        radius: width / 2
        color: "transparent"
        border.width: edge
        border.color: Theme.bezel
    }
}
