pragma Singleton
import QtQuick
import TalliskWatch.Components

// Colours and the type scale. `dark` is set by the window from the chosen theme or the device.
QtObject {
    id: theme

    property bool dark: true

    // The app-wide tint.
    readonly property color tint: TalliskPalette.accent

    readonly property color background: dark ? "#000000" : "#f2f2f7"
    readonly property color surface: dark ? "#1c1c1e" : "#ffffff"
    readonly property color surfacePressed: dark ? "#2c2c2e" : "#e5e5ea"
    readonly property color control: dark ? "#2c2c2e" : "#e9e9ee"
    readonly property color primaryText: dark ? "#ffffff" : "#000000"
    readonly property color secondaryText: dark ? "#98989f" : "#6c6c70"
    readonly property color tertiaryText: dark ? "#5a5a5f" : "#aeaeb2"
    readonly property color separator: dark ? "#38383a" : "#d1d1d6"
    // Text on the balance card and other filled surfaces.
    readonly property color onFill: "#ffffff"
    readonly property color destructive: systemColor("red")
    // What lies outside a round screen.
    readonly property color bezel: "#000000"

    // Condensed: Cyrillic words run long, and the screen is narrow.
    readonly property string fontFamily: "DejaVu Sans Condensed"
    readonly property string emojiFontFamily: "Noto Color Emoji"

    // The named system colours of the categories, in their light and dark shades.
    readonly property var lightColors: ({
        red: "#ff3b30", orange: "#ff9500", yellow: "#ffcc00", green: "#34c759", mint: "#00c7be",
        teal: "#30b0c7", cyan: "#32ade6", blue: "#007aff", indigo: "#5856d6", purple: "#af52de",
        pink: "#ff2d55", gray: "#8e8e93"
    })
    readonly property var darkColors: ({
        red: "#ff453a", orange: "#ff9f0a", yellow: "#ffd60a", green: "#30d158", mint: "#63e6e2",
        teal: "#40c8e0", cyan: "#64d2ff", blue: "#0a84ff", indigo: "#5e5ce6", purple: "#bf5af2",
        pink: "#ff375f", gray: "#8e8e93"
    })

    function systemColor(name) {
        return (dark ? darkColors : lightColors)[name]
    }

    // A colour token from a screen model: a system colour's name or "#rrggbb".
    function resolve(token) {
        const named = systemColor(token)
        return named !== undefined ? named : token
    }

    function withOpacity(base, opacity) {
        return Qt.rgba(base.r, base.g, base.b, base.a * opacity)
    }

    // The type scale, in points of the reference screen.
    readonly property var textStyles: ({
        title3: 19, headline: 16, body: 15, footnote: 13, caption: 14, caption2: 12.5
    })
    readonly property var textWeights: ({
        title3: Font.Normal, headline: Font.DemiBold, body: Font.Normal, footnote: Font.Normal,
        caption: Font.Normal, caption2: Font.Normal
    })

    function textSize(style) {
        return Dims.pt(textStyles[style] !== undefined ? textStyles[style] : textStyles.body)
    }
    function textWeight(style) {
        return textWeights[style] !== undefined ? textWeights[style] : Font.Normal
    }
}
