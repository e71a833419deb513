pragma Singleton
import QtQuick

// Every size on screen, from the screen's own size. The reference is a 198 × 242 point screen;
// a round screen keeps its content inside the square inscribed in the circle.
QtObject {
    id: dims

    property real screenWidth: 198
    property real screenHeight: 242
    property bool round: false

    readonly property real scale: screenWidth / 198

    function pt(points) {
        return points * scale
    }

    // The part of a round screen a square inscribed in it leaves on each side.
    readonly property real roundInset: round ? Math.min(screenWidth, screenHeight) * (1 - Math.SQRT1_2) / 2 : 0

    // Page edges.
    readonly property real pageInsetX: round ? roundInset : pt(5)
    readonly property real pageInsetTop: round ? roundInset * 0.5 : pt(2)
    readonly property real pageInsetBottom: round ? roundInset + pt(6) : pt(10)

    // Navigation header.
    readonly property real headerHeight: pt(30)
    readonly property real headerInsetX: round ? roundInset + pt(8) : pt(5)
    readonly property real headerInsetTop: round ? roundInset * 0.55 : 0

    // Touch targets: nothing a finger presses is smaller than this.
    readonly property real touchTarget: pt(40)

    // Spacing of the screens' columns and rows.
    readonly property real stackSpacing: pt(12)
    readonly property real cardPadding: pt(12)
    readonly property real cardSpacing: pt(3)
    readonly property real cardRadius: pt(16)
    readonly property real headerRowSpacing: pt(5)
    readonly property real tileRowSpacing: pt(8)
    readonly property real tilePadding: pt(9)
    readonly property real tileSpacing: pt(3)
    readonly property real tileRadius: pt(12)
    readonly property real labelIconSpacing: pt(3)
    readonly property real entrySpacing: pt(4)
    readonly property real rowSpacing: pt(8)
    readonly property real rowTextSpacing: pt(1)
    readonly property real controlRadius: pt(12)
    readonly property real controlPaddingX: pt(10)
    readonly property real controlPaddingY: pt(8)
    readonly property real formSpacing: pt(6)
    readonly property real hairline: Math.max(1, pt(0.5))

    // Category badges.
    readonly property real badgeSymbol: pt(13)
    readonly property real badgeEmoji: pt(17)
    readonly property real badgeContainer: pt(30)
    readonly property real badgeFreeMargin: pt(12)

    // Icons inside labels and buttons.
    readonly property real iconSmall: pt(13)
    readonly property real iconMedium: pt(17)
    readonly property real iconLarge: pt(22)
}
