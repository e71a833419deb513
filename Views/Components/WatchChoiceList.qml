import QtQuick
import TalliskWatch.Components

// A picker's options as a list: one row each, a check mark on the chosen one. Choosing goes back.
WatchScrollPage {
    id: list

    // Texts of the options, in order.
    property var options: []
    property int selectedIndex: -1
    signal chosen(int index)

    spacing: Dims.entrySpacing

    Repeater {
        model: list.options
        delegate: WatchButton {
            id: option
            required property int index
            required property var modelData
            objectName: "choice" + index
            width: list.width - 2 * Dims.pageInsetX
            text: modelData
            systemName: index === list.selectedIndex ? "checkmark" : ""
            centered: false
            tint: index === list.selectedIndex ? Theme.tint : Theme.secondaryText
            onClicked: {
                list.chosen(option.index)
                if (list.navigation)
                    list.navigation.pop()
            }
        }
    }
}
