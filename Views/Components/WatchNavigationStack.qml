import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// The push/pop stack of screens with its header, and the host of one sheet at a time. Every page
// it shows gets the shared `environment` and itself as `navigation`.
PageNavigation {
    id: stack

    property PageEnvironment environment
    // The first page, as a URL or Component; pushed once the stack exists.
    property var initialPage
    property var initialProperties: ({})
    // When set, the root page shows this button in the header's leading place (a sheet's cancel).
    property string cancelText: ""
    // The stack that presented this one as a sheet.
    property PageNavigation presenter: null

    readonly property int depth: view.depth
    readonly property WatchPage currentPage: view.currentItem as WatchPage
    readonly property bool sheetShown: sheetLoader.item !== null

    function push(page, properties) {
        return view.push(page, withEnvironment(properties))
    }
    // Without the transition: for a page that opens together with the one below it.
    function pushImmediately(page, properties) {
        return view.push(page, withEnvironment(properties), Basic.StackView.Immediate)
    }
    function pop() {
        if (view.depth > 1)
            view.pop()
    }
    // Shows `page` as a sheet over everything, in a stack of its own with a cancel button.
    function presentSheet(page, properties) {
        sheetLoader.setSource(Qt.resolvedUrl("WatchSheet.qml"), {
            environment: stack.environment,
            presenter: stack,
            page: page,
            pageProperties: properties || ({})
        })
    }
    function dismissSheet() {
        closeSheet.start()
    }
    // Later, so that a sheet can close itself from its own button's click.
    Timer {
        id: closeSheet
        interval: 0
        onTriggered: sheetLoader.source = ""
    }
    // Closes the sheet this stack is shown in.
    function dismiss() {
        if (presenter)
            presenter.dismissSheet()
    }

    function withEnvironment(properties) {
        const merged = Object.assign({}, properties || {})
        merged.environment = stack.environment
        merged.navigation = stack
        return merged
    }

    Item {
        id: header
        objectName: "navigationHeader"
        visible: stack.currentPage ? stack.currentPage.showsHeader : true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: Dims.headerInsetTop
        height: Dims.headerHeight + (titleBelow ? Dims.headerTitleLine : 0)
        z: 1

        // Where the title's longest word does not fit between the buttons even at its smallest size (two
        // buttons on a round face), the title takes a line of its own under them.
        readonly property real titleRoom: (busyMark.visible ? busyMark.x - Dims.headerTitleGap
                                           : pageAction.visible ? pageAction.x - Dims.headerTitleGap : width - Dims.headerInsetX)
            - (back.visible ? back.x + back.width + Dims.headerTitleGap : Dims.headerInsetX)
        readonly property bool titleBelow: titleMetrics.advanceWidth > titleRoom
        // A finger's width; on a round screen no more, leaving the title room between the buttons.
        readonly property real buttonWidth: Dims.round ? Dims.minimumTarget : Dims.touchTarget

        // The buttons' line.
        Item {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Dims.headerHeight
        }

        Basic.AbstractButton {
            id: back
            objectName: stack.depth > 1 ? "navigationBack" : "sheetCancel"
            visible: stack.depth > 1 || stack.cancelText !== ""
            text: stack.depth > 1 ? qsTr("Назад") : stack.cancelText
            anchors.left: parent.left
            anchors.leftMargin: Dims.headerInsetX - Dims.headerButtonSlack
            anchors.verticalCenter: bar.verticalCenter
            height: Dims.touchTarget
            width: Math.max(header.buttonWidth, backContent.implicitWidth + 2 * Dims.headerButtonSlack)
            onClicked: {
                if (stack.depth > 1)
                    stack.pop()
                else
                    stack.dismiss()
            }
            // Built at once: the control takes its size from this content.
            // qmllint disable deferred-property-id
            contentItem: Item {
                Row {
                    id: backContent
                    anchors.verticalCenter: parent.verticalCenter
                    x: Dims.headerButtonSlack
                    spacing: 0
                    opacity: back.down ? Theme.pressedOpacity : 1
                    // A sheet's cancel is its word; on a round screen, where the word would push the
                    // title under the buttons, its symbol.
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: stack.depth > 1 || Dims.round
                        name: stack.depth > 1 ? "chevron.left" : "xmark"
                        size: Dims.iconLarge
                        color: Theme.tintText
                    }
                    WatchText {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: stack.depth === 1 && !Dims.round
                        text: stack.cancelText
                        textStyle: "body"
                        color: Theme.tintText
                        wrapMode: Text.NoWrap
                    }
                }
            }
            background: null
        }

        // The page's own button, opposite the back or cancel button.
        Basic.AbstractButton {
            id: pageAction
            objectName: "navigationAction"
            readonly property bool wanted: stack.currentPage !== null && stack.currentPage.actionSymbol !== ""
            visible: wanted
            enabled: wanted && stack.currentPage.actionEnabled
            text: wanted ? stack.currentPage.actionText : ""
            Accessible.name: text
            anchors.right: parent.right
            anchors.rightMargin: Dims.headerInsetX - Dims.headerButtonSlack
            anchors.verticalCenter: bar.verticalCenter
            width: header.buttonWidth
            height: Dims.touchTarget
            onClicked: stack.currentPage.actionTriggered()
            contentItem: Item {
                // Drawn inside the header; the target around it is larger.
                Rectangle {
                    anchors.centerIn: parent
                    width: Dims.headerHeight - Dims.headerTitleGap
                    height: width
                    radius: width / 2
                    color: pageAction.down ? Qt.darker(Theme.confirmFill, Theme.pressedDarker) : Theme.confirmFill
                    opacity: pageAction.enabled ? 1 : Theme.disabledOpacity
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: pageAction.wanted ? stack.currentPage.actionSymbol : ""
                        size: Dims.iconLarge
                        color: Theme.onFill
                    }
                }
            }
            background: null
        }

        // The page's work under way, where the eye finds it whatever was pressed: in the trailing place,
        // or beside the page's own button.
        Basic.BusyIndicator {
            id: busyMark
            objectName: "busyIndicator"
            visible: stack.currentPage !== null && stack.currentPage.busy
            running: visible
            anchors.right: pageAction.visible ? pageAction.left : parent.right
            anchors.rightMargin: pageAction.visible ? 0 : Dims.headerInsetX
            anchors.verticalCenter: bar.verticalCenter
            width: Dims.iconLarge
            height: Dims.iconLarge
            padding: 0
            palette.dark: Theme.tintText
        }

        WatchText {
            id: titleText
            objectName: "navigationTitle"
            anchors.top: header.titleBelow ? bar.bottom : parent.top
            anchors.bottom: parent.bottom
            anchors.left: back.visible && !header.titleBelow ? back.right : parent.left
            anchors.leftMargin: back.visible && !header.titleBelow ? Dims.headerTitleGap : Dims.headerInsetX
            anchors.right: header.titleBelow ? parent.right
                           : busyMark.visible ? busyMark.left : pageAction.visible ? pageAction.left : parent.right
            anchors.rightMargin: !header.titleBelow && (busyMark.visible || pageAction.visible) ? Dims.headerTitleGap : Dims.headerInsetX
            horizontalAlignment: Dims.round || pageAction.visible || header.titleBelow
                ? Text.AlignHCenter : (back.visible ? Text.AlignRight : Text.AlignLeft)
            verticalAlignment: Text.AlignVCenter
            text: stack.currentPage ? stack.currentPage.title : ""
            textStyle: "headline"
            color: Theme.tintText
            // A long title shrinks, then takes a second line; on a line of its own it keeps to one.
            lines: header.titleBelow ? 1 : 2
        }
        TextMetrics {
            id: titleMetrics
            font.family: titleText.font.family
            font.weight: titleText.font.weight
            font.pixelSize: titleText.smallestSize
            text: titleText.text.split(" ").reduce((a, b) => a.length >= b.length ? a : b, "")
        }
    }

    Basic.StackView {
        id: view
        objectName: "navigationView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.visible ? header.bottom : parent.top
        anchors.bottom: parent.bottom
        clip: true
        focus: true
    }

    Loader {
        id: sheetLoader
        objectName: "sheetHost"
        anchors.fill: parent
        z: 2
    }

    Component.onCompleted: {
        if (initialPage)
            view.push(initialPage, withEnvironment(initialProperties), Basic.StackView.Immediate)
    }
}
