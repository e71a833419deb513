pragma Singleton
import QtQuick
import TalliskWatch.Components

// Colours and the type scale. `dark` is set by the window from the chosen theme or the device.
// Text colours are shades of the palette's hues picked per mode so that every text reads at WCAG AA
// over what it sits on; `textRoles` lists each pairing for the contrast test.
QtObject {
    id: theme

    property bool dark: true

    // The app-wide tint, for fills and glyphs on dark surfaces.
    readonly property color tint: TalliskPalette.accent
    // The tint as text or a glyph on the screen's own background: titles, "Отмена", the back chevron.
    readonly property color tintText: dark ? TalliskPalette.accent : "#257359"

    readonly property color background: dark ? "#000000" : "#f2f2f7"
    readonly property color surface: dark ? "#1c1c1e" : "#ffffff"
    readonly property color surfacePressed: dark ? "#2c2c2e" : "#e5e5ea"
    readonly property color control: dark ? "#2c2c2e" : "#e9e9ee"
    readonly property color primaryText: dark ? "#ffffff" : "#000000"
    readonly property color secondaryText: dark ? "#98989f" : "#5a5a5e"
    // Glyphs only (chevrons): never text.
    readonly property color tertiaryText: dark ? "#7c7c80" : "#86868a"
    readonly property color separator: dark ? "#38383a" : "#d1d1d6"
    // Text on the balance card and other filled surfaces.
    readonly property color onFill: "#ffffff"
    readonly property color destructive: systemColor("red")
    // An error under a field, and the fill of a delete action under white text.
    readonly property color errorText: dark ? "#ff6961" : "#c4160b"
    readonly property color destructiveFill: "#d70015"
    // What lies outside a round screen.
    readonly property color bezel: "#000000"

    // Income and expense as text, and as fills under white text.
    readonly property color incomeText: dark ? TalliskPalette.income : "#176b62"
    readonly property color expenseText: dark ? TalliskPalette.expense : "#b52c00"
    readonly property color incomeFill: "#1b7e73"
    // Warnings such as a missing rate: orange, darkened in light mode so that it reads.
    readonly property color warningText: dark ? systemColor("orange") : "#a85400"
    readonly property color expenseFill: "#d43300"
    // The saving button's fill.
    readonly property color confirmFill: TalliskPalette.forest

    // The balance card: a shade darker at its top than the palette's, so that the mint heading reads.
    readonly property color cardTop: "#386f5f"
    readonly property color cardBottom: TalliskPalette.cardBottom
    readonly property color cardLabel: TalliskPalette.mint

    // Opacities of the faint fills and states.
    readonly property real disabledOpacity: 0.45
    readonly property real pressedOpacity: 0.5
    readonly property real badgeFillOpacity: 0.12
    readonly property real tileFillOpacity: 0.14
    readonly property real faintFillOpacity: 0.2
    readonly property real faintFillPressedOpacity: 0.32
    // How much darker a filled button turns while pressed.
    readonly property real pressedDarker: 1.25

    // The month tiles' fills: the tint faintly over the background, as an opaque colour.
    readonly property color incomeTile: over(TalliskPalette.income, tileFillOpacity, background)
    readonly property color expenseTile: over(TalliskPalette.expense, tileFillOpacity, background)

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

    // `top` at `opacity` over the opaque `bottom`, as the screen shows it.
    function over(top, opacity, bottom) {
        return Qt.rgba(top.r * opacity + bottom.r * (1 - opacity), top.g * opacity + bottom.g * (1 - opacity),
                       top.b * opacity + bottom.b * (1 - opacity), 1)
    }

    // Relative luminance, as the contrast ratio measures it.
    function luminance(c) {
        const channel = (v) => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
    }

    // Black or white, whichever reads better on the opaque `fill`: one of them always reaches 4.5:1.
    function inkOn(fill) {
        const l = luminance(fill)
        return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? "#000000" : "#ffffff"
    }

    // A faint button's fill over the background.
    function faintFill(tintColor) {
        return over(tintColor, faintFillOpacity, background)
    }

    // Every pairing of a text colour with what it sits on, for the contrast check. `large` is text of
    // headline size and up, which needs 3:1 instead of 4.5:1; `glyph` marks symbols, which need 3:1.
    readonly property var textRoles: [
        { role: "title", text: tintText, on: background, large: true },
        { role: "header button", text: tintText, on: background, large: false },
        { role: "text", text: primaryText, on: background, large: false },
        { role: "secondary text", text: secondaryText, on: background, large: false },
        { role: "row text", text: primaryText, on: surface, large: false },
        { role: "row label", text: secondaryText, on: surface, large: false },
        { role: "pressed row text", text: primaryText, on: surfacePressed, large: false },
        { role: "row chevron", text: tertiaryText, on: surface, glyph: true },
        { role: "entry symbol", text: tintText, on: surface, glyph: true },
        { role: "key", text: primaryText, on: control, large: false },
        { role: "card heading", text: cardLabel, on: cardTop, large: false },
        { role: "card text", text: onFill, on: cardTop, large: false },
        { role: "income tile title", text: secondaryText, on: incomeTile, large: false },
        { role: "expense tile title", text: secondaryText, on: expenseTile, large: false },
        { role: "income tile amount", text: incomeText, on: incomeTile, large: false },
        { role: "expense tile amount", text: expenseText, on: expenseTile, large: false },
        { role: "recent income", text: incomeText, on: background, large: false },
        { role: "save button", text: onFill, on: confirmFill, large: false },
        { role: "chosen expense kind", text: onFill, on: expenseFill, large: false },
        { role: "chosen income kind", text: onFill, on: incomeFill, large: false },
        { role: "other kind", text: primaryText, on: faintFill(secondaryText), large: false },
        { role: "chosen option", text: primaryText, on: faintFill(tint), large: false },
        { role: "other option", text: primaryText, on: faintFill(secondaryText), large: false },
        { role: "quick date", text: primaryText, on: faintFill(tint), large: false },
        { role: "warning on a row", text: warningText, on: surface, large: false },
        { role: "negative balance on a row", text: expenseText, on: surface, large: false },
        { role: "checkmark on a row", text: tintText, on: surface, glyph: true },
        { role: "field error", text: errorText, on: background, large: false },
        { role: "delete action", text: onFill, on: destructiveFill, large: false },
        { role: "toggle label", text: primaryText, on: surface, large: false },
        { role: "income figure", text: incomeText, on: surface, large: false },
        { role: "pressed sync line", text: secondaryText, on: surfacePressed, large: false },
        { role: "pressed sync failure", text: errorText, on: surfacePressed, large: false },
        { role: "count badge", text: onFill, on: expenseFill, large: false },
        { role: "exceeded limit", text: expenseText, on: background, large: false },
        { role: "colour swatch outline", text: secondaryText, on: faintFill(secondaryText), glyph: true },
        { role: "text field placeholder", text: secondaryText, on: surface, large: false }
    ]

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
