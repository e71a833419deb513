import QtQuick
import QtQuick.Controls.Basic as Basic
import TalliskWatch.Components

// Day, month and year on three wheels. Every turn reports the new day at once.
FocusScope {
    id: picker

    property string title
    property QtObject environment
    property Item navigation
    property int year: 2024
    property int month: 1
    property int day: 1
    // Short month names, January first.
    property var monthNames: []
    property int firstYear: year - 10
    property int lastYear: year + 1
    signal dayChosen(int year, int month, int day)

    readonly property int daysInMonth: new Date(year, month, 0).getDate()
    readonly property real innerX: Dims.round ? Dims.roundInset : Dims.pageInsetX

    function report() {
        const y = picker.firstYear + yearWheel.currentIndex
        const m = monthWheel.currentIndex + 1
        const days = new Date(y, m, 0).getDate()
        picker.dayChosen(y, m, Math.min(dayWheel.currentIndex + 1, days))
    }

    component Wheel: Basic.Tumbler {
        id: wheel
        height: picker.height - Dims.pageInsetBottom
        visibleItemCount: 3
        wrap: false
        delegate: Component {
            WatchText {
                required property var modelData
                required property int index
                text: modelData
                textStyle: "headline"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: index === wheel.currentIndex ? Theme.primaryText : Theme.tertiaryText
                opacity: 1.0 - Math.abs(Basic.Tumbler.displacement) / (wheel.visibleItemCount / 2)
            }
        }
        background: Rectangle {
            anchors.centerIn: parent
            width: parent.width
            height: parent.height / wheel.visibleItemCount
            radius: Dims.controlRadius
            color: Theme.control
        }
        onMovingChanged: if (!moving) picker.report()
    }

    Row {
        x: picker.innerX
        width: picker.width - 2 * picker.innerX
        spacing: Dims.pt(4)
        readonly property real column: (width - 2 * spacing) / 7

        Wheel {
            id: dayWheel
            objectName: "dayWheel"
            width: parent.column * 2
            model: picker.daysInMonth
            delegate: Component {
                WatchText {
                    required property int index
                    text: index + 1
                    textStyle: "headline"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: index === dayWheel.currentIndex ? Theme.primaryText : Theme.tertiaryText
                }
            }
            currentIndex: picker.day - 1
        }
        Wheel {
            id: monthWheel
            objectName: "monthWheel"
            width: parent.column * 2.5
            model: picker.monthNames
            currentIndex: picker.month - 1
        }
        Wheel {
            id: yearWheel
            objectName: "yearWheel"
            width: parent.column * 2.5
            model: picker.lastYear - picker.firstYear + 1
            delegate: Component {
                WatchText {
                    required property int index
                    text: picker.firstYear + index
                    textStyle: "headline"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: index === yearWheel.currentIndex ? Theme.primaryText : Theme.tertiaryText
                }
            }
            currentIndex: picker.year - picker.firstYear
        }
    }
}
