import QtQuick
import TalliskWatch.Components

// Text in one of the type scale's styles ("title3", "headline", "body", "footnote", "caption", "caption2").
Text {
    property string textStyle: "body"

    color: Theme.primaryText
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSize(textStyle)
    font.weight: Theme.textWeight(textStyle)
    elide: Text.ElideRight
    textFormat: Text.PlainText
}
