pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A compact number pad: the typed amount on top, then 1–9, the decimal separator, 0 and delete, and
// a confirm key that goes back with what was typed (as going back does). On a round screen the pad
// takes the whole screen: the grid sits where the circle holds all of it and the confirm key beside it.
WatchPage {
    id: pad

    property string text
    // Shown in the secondary colour while nothing is typed.
    property string placeholder: "0"
    property string separator: ","
    signal digit(int value)
    signal separatorTyped()
    signal deleted()

    showsHeader: !Dims.round

    readonly property real gap: Dims.keyGap
    readonly property real innerX: Dims.pageInsetX
    readonly property real doneWidth: Dims.round ? Dims.minimumTarget : Dims.doneKeyWidth
    readonly property real doneHeight: Dims.round ? Dims.touchTarget : Dims.minimumTarget

    // The grid: on a round screen as low as the circle lets its bottom corners be; otherwise under
    // the display row, down to the page's bottom inset.
    readonly property real keyWidth: Dims.round ? Dims.minimumTarget : (width - 2 * innerX - 2 * gap) / 3
    readonly property real gridWidth: 3 * keyWidth + 2 * gap
    readonly property real gridBottom: Dims.round
        ? Dims.radius + Dims.halfChord(gridWidth / 2 + Dims.keypadEdgeMargin) - Dims.keypadEdgeMargin
        : height - Dims.pageInsetBottom
    readonly property real gridTop: Dims.round
        ? gridBottom - 4 * Dims.minimumTarget - 3 * gap
        : Dims.minimumTarget + gap
    readonly property real keyHeight: (gridBottom - gridTop - 3 * gap) / 4

    function done() {
        if (pad.navigation)
            pad.navigation.pop()
    }

    // What is typed, at the top. On a round screen, which has no room for the header, the page's title
    // stands before it on the same line, so that the pad always names what it types. The line stands on
    // the grid, as wide as the circle where its tops are: the smaller the text, the wider the line. The
    // text takes the largest size at which title and amount fit, down to the readable size; only an
    // amount that then needs the whole line leaves the title out.
    Item {
        id: display
        readonly property real foot: Dims.round ? pad.gridTop - pad.gap : Dims.minimumTarget
        readonly property string shown: pad.text !== "" ? pad.text : pad.placeholder
        readonly property real fullSize: Theme.textSize("title3")
        readonly property real titleFullSize: Theme.textSize("caption2")
        readonly property real gap: Dims.labelIconSpacing * 2

        function room(size) {
            return Dims.round
                ? 2 * Dims.halfChord(Dims.radius - (display.foot - size * 1.25)) - 2 * Dims.keypadEdgeMargin
                : pad.width - 2 * pad.innerX - pad.doneWidth - pad.gap
        }
        function amountWidth(size) { return amountMetrics.advanceWidth * size / display.fullSize }
        function titleWidth(size) { return titleMetrics.advanceWidth * Math.min(size, display.titleFullSize) / display.titleFullSize }

        readonly property var fitted: {
            const wanted = Dims.round && pad.title !== ""
            for (let size = Math.floor(display.fullSize); wanted && size >= Dims.readableText; --size)
                if (display.amountWidth(size) + display.gap + display.titleWidth(size) <= display.room(size))
                    return { size: size, titled: true }
            for (let size = Math.floor(display.fullSize); size >= Dims.readableText; --size)
                if (display.amountWidth(size) <= display.room(size))
                    return { size: size, titled: false }
            return { size: Dims.readableText, titled: false }
        }

        x: Dims.round ? (pad.width - width) / 2 : pad.innerX
        y: Dims.round ? Math.max(0, foot - Dims.keypadDisplayHeight) : 0
        width: room(fitted.size)
        height: Dims.round ? Dims.keypadDisplayHeight : Dims.minimumTarget

        TextMetrics {
            id: amountMetrics
            font.family: Theme.fontFamily
            font.weight: Font.DemiBold
            font.pixelSize: display.fullSize
            text: display.shown
        }
        TextMetrics {
            id: titleMetrics
            font.family: Theme.fontFamily
            font.pixelSize: display.titleFullSize
            text: pad.title
        }

        Row {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Dims.round ? 0 : (parent.height - amount.height) / 2
            x: Dims.round ? (parent.width - width) / 2 : parent.width - width
            spacing: display.gap

            WatchText {
                objectName: "keypadTitle"
                visible: display.fitted.titled
                anchors.baseline: amount.baseline
                text: pad.title
                color: Theme.secondaryText
                font.pixelSize: Math.min(display.fitted.size, display.titleFullSize)
                wrapMode: Text.NoWrap
                elide: Text.ElideNone
                autoFit: false
            }
            WatchText {
                id: amount
                objectName: "keypadDisplay"
                text: display.shown
                color: pad.text !== "" ? Theme.primaryText : Theme.secondaryText
                font.pixelSize: display.fitted.size
                font.weight: Font.DemiBold
                wrapMode: Text.NoWrap
                elide: Text.ElideNone
                autoFit: false
            }
        }
    }

    Basic.AbstractButton {
        id: doneKey
        objectName: "key_done"
        text: qsTr("Готово")
        Accessible.name: text
        x: Dims.round ? pad.width / 2 + pad.gridWidth / 2 + pad.gap : pad.width - pad.innerX - pad.doneWidth
        y: Dims.round ? Dims.radius - height / 2 : 0
        width: pad.doneWidth
        height: pad.doneHeight
        onClicked: pad.done()
        background: Rectangle {
            radius: Math.min(width, height) / 2
            color: doneKey.down ? Qt.darker(Theme.confirmFill, Theme.pressedDarker) : Theme.confirmFill
        }
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                name: "checkmark"
                size: Dims.iconLarge
                color: Theme.onFill
            }
        }
    }

    Grid {
        id: keys
        x: (pad.width - pad.gridWidth) / 2
        y: pad.gridTop
        columns: 3
        spacing: pad.gap

        Repeater {
            model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "sep", "0", "del"]
            delegate: Basic.AbstractButton {
                id: key
                required property string modelData
                objectName: "key_" + modelData
                width: pad.keyWidth
                height: pad.keyHeight
                onClicked: {
                    if (modelData === "sep")
                        pad.separatorTyped()
                    else if (modelData === "del")
                        pad.deleted()
                    else
                        pad.digit(parseInt(modelData))
                }
                background: Rectangle {
                    radius: Math.min(width, height) / Dims.keyRadiusRatio
                    color: key.down ? Theme.surfacePressed : Theme.control
                }
                contentItem: Item {
                    WatchText {
                        anchors.centerIn: parent
                        visible: key.modelData !== "del"
                        text: key.modelData === "sep" ? pad.separator : key.modelData
                        textStyle: "title3"
                        wrapMode: Text.NoWrap
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        visible: key.modelData === "del"
                        name: "delete.left"
                        size: Dims.iconLarge
                    }
                }
            }
        }
    }
}
