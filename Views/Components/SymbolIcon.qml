import QtQuick
import TalliskWatch.Components

// One symbol by name from the icon table; unknown names show the neutral fallback.
Text {
    property string name
    property real size: Dims.iconSmall

    text: Symbols.glyph(name)
    font.family: Symbols.fontFamily
    font.pixelSize: size
    color: Theme.primaryText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
