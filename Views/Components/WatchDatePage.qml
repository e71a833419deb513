pragma ComponentBehavior: Bound
import QtQuick
import TalliskWatch.Components

// Day, month and year on three wheels. The wheels stand on the given day the moment the page opens;
// every turn that comes to rest reports the day the wheels show.
WatchPage {
    id: picker

    property int year: 2024
    property int month: 1
    property int day: 1
    // Short month names, January first.
    property var monthNames: []
    // The years the wheel offers, fixed when the page opens.
    readonly property int firstYear: initialYear - 10
    readonly property int lastYear: initialYear + 1
    signal dayChosen(int year, int month, int day)

    property int initialYear: 0
    readonly property int shownYear: firstYear + yearWheel.currentIndex
    readonly property int shownMonth: monthWheel.currentIndex + 1
    readonly property int daysInMonth: new Date(shownYear, shownMonth, 0).getDate()
    readonly property real innerX: Dims.round ? Dims.roundInset : Dims.pageInsetX
    readonly property real rowHeight: Math.max(Dims.minimumTarget, (height - Dims.pageInsetBottom) / 3)

    function report() {
        picker.dayChosen(shownYear, shownMonth, Math.min(dayWheel.currentIndex + 1, daysInMonth))
    }

    // In place from the first frame, without a turn: years first, then the month, then the day,
    // whose count depends on both.
    Component.onCompleted: {
        initialYear = year
        yearWheel.place(year - firstYear)
        monthWheel.place(month - 1)
        dayWheel.place(day - 1)
    }

    // One wheel: the chosen row in the middle band, one row above and below it.
    component Wheel: ListView {
        id: wheel

        function place(index) {
            currentIndex = index
            positionViewAtIndex(index, ListView.Center)
        }

        height: picker.rowHeight * 3
        clip: true
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: picker.rowHeight
        preferredHighlightEnd: picker.rowHeight * 2
        // A programmatic move jumps; only a finger turns the wheel.
        highlightMoveDuration: 0
        snapMode: ListView.SnapToItem
        boundsBehavior: Flickable.StopAtBounds
        flickDeceleration: 3000

        onMovementEnded: picker.report()

        Rectangle {
            z: -1
            parent: wheel
            y: picker.rowHeight
            width: wheel.width
            height: picker.rowHeight
            radius: Dims.controlRadius
            color: Theme.control
        }
    }

    component WheelRow: WatchText {
        required property int index
        property ListView wheel
        width: wheel ? wheel.width : 0
        height: picker.rowHeight
        textStyle: "headline"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
        elide: Text.ElideNone
        autoFit: false
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Theme.textSize("caption2")
        color: wheel && index === wheel.currentIndex ? Theme.primaryText : Theme.secondaryText
    }

    Row {
        x: picker.innerX
        y: Math.max(0, (picker.height - Dims.pageInsetBottom - picker.rowHeight * 3) / 2)
        width: picker.width - 2 * picker.innerX
        spacing: Dims.wheelSpacing
        readonly property real column: (width - 2 * spacing) / 7

        Wheel {
            id: dayWheel
            objectName: "dayWheel"
            width: parent.column * 2
            model: picker.daysInMonth
            delegate: WheelRow {
                wheel: dayWheel
                text: index + 1
            }
        }
        Wheel {
            id: monthWheel
            objectName: "monthWheel"
            width: parent.column * 2.5
            model: picker.monthNames
            delegate: WheelRow {
                required property string modelData
                wheel: monthWheel
                text: modelData
            }
        }
        Wheel {
            id: yearWheel
            objectName: "yearWheel"
            width: parent.column * 2.5
            model: picker.lastYear - picker.firstYear + 1
            delegate: WheelRow {
                wheel: yearWheel
                text: picker.firstYear + index
            }
        }
    }
}
