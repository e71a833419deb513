pragma ComponentBehavior: Bound
import QtQuick
import TalliskWatch
import TalliskWatch.Components

// The user's own categories, oldest first. A tap opens one in the editor, the header's plus opens the
// editor for a new one, and a swipe deletes one together with its budgets; operations keep their copy.
WatchScrollPage {
    id: page
    objectName: "WatchCategoriesView"
    title: qsTr("Категории")
    spacing: Dims.entrySpacing
    actionSymbol: "plus"
    actionText: qsTr("Новая категория")
    onActionTriggered: page.navigation.presentSheet(Qt.resolvedUrl("WatchCategoryEditor.qml"), {})

    CategoriesModel {
        id: categories
        environment: page.environment
    }

    WatchText {
        objectName: "noCategoriesText"
        visible: categories.isEmpty
        x: Dims.controlPaddingX
        width: parent.width - 2 * Dims.controlPaddingX
        text: qsTr("Нет своих категорий")
        horizontalAlignment: Text.AlignHCenter
        color: Theme.secondaryText
        textStyle: "body"
    }

    Repeater {
        model: categories.categories
        delegate: WatchSwipeRow {
            id: row

            required property int index
            required property string key
            required property string name
            required property string emoji
            required property string symbol
            required property string tint

            objectName: "categoryRow" + index
            width: page.rowWidth
            problem: row.key === categories.problemKey ? categories.problem : ""
            onClicked: page.navigation.presentSheet(Qt.resolvedUrl("WatchCategoryEditor.qml"), { categoryID: row.key })
            onActionTriggered: categories.deleteCategory(row.key)

            // qmllint disable deferred-property-id
            contentItem: Item {
                implicitHeight: Math.max(badge.height, label.implicitHeight)
                CategoryIconView {
                    id: badge
                    anchors.verticalCenter: parent.verticalCenter
                    emoji: row.emoji
                    systemName: row.symbol
                    tint: Theme.resolve(row.tint)
                    size: row.emoji !== "" ? Dims.badgeEmoji : Dims.badgeSymbol
                    containerSize: Dims.badgeContainer
                }
                WatchText {
                    id: label
                    objectName: "categoryName"
                    anchors.verticalCenter: parent.verticalCenter
                    x: badge.width + Dims.rowSpacing
                    width: parent.width - x
                    text: row.name
                    textStyle: "body"
                }
            }
        }
    }
}
