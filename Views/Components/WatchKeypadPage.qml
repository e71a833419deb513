import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// A compact number pad: the typed text on top, then 1–9, the decimal separator, 0 and delete.
// Going back keeps what was typed.
FocusScope {
    id: pad

    property string title
    property QtObject environment
    property Item navigation
    property string text
    property string placeholder: "0"
    property string separator: ","
    signal digit(int value)
    signal separatorTyped()
    signal deleted()

    readonly property real keyGap: Dims.pt(4)
    readonly property real innerX: Dims.round ? Dims.roundInset : Dims.pageInsetX

    WatchText {
        id: display
        objectName: "keypadDisplay"
        x: pad.innerX
        width: pad.width - 2 * pad.innerX
        height: Dims.touchTarget * 0.8
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        text: pad.text !== "" ? pad.text : pad.placeholder
        color: pad.text !== "" ? Theme.primaryText : Theme.tertiaryText
        textStyle: "title3"
        font.weight: Font.DemiBold
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Theme.textSize("title3") * 0.6
    }

    Grid {
        id: keys
        x: pad.innerX
        anchors.top: display.bottom
        anchors.topMargin: pad.keyGap
        width: pad.width - 2 * pad.innerX
        columns: 3
        spacing: pad.keyGap
        readonly property real keyWidth: (width - 2 * spacing) / 3
        readonly property real keyHeight: Math.max(Dims.touchTarget * 0.8,
                                                   (pad.height - display.height - pad.keyGap - 3 * spacing - Dims.pageInsetBottom) / 4)

        Repeater {
            model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "sep", "0", "del"]
            delegate: Basic.AbstractButton {
                id: key
                required property string modelData
                objectName: "key_" + modelData
                width: keys.keyWidth
                height: keys.keyHeight
                onClicked: {
                    if (modelData === "sep")
                        pad.separatorTyped()
                    else if (modelData === "del")
                        pad.deleted()
                    else
                        pad.digit(parseInt(modelData))
                }
                background: Rectangle {
                    radius: height / 2.6
                    color: key.down ? Theme.surfacePressed : Theme.control
                }
                contentItem: Item {
                    WatchText {
                        anchors.centerIn: parent
                        visible: key.modelData !== "del"
                        text: key.modelData === "sep" ? pad.separator : key.modelData
                        textStyle: "title3"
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
