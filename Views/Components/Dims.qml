pragma Singleton
import QtQuick

// Every size on screen, from the screen's own size. The reference is a 198 × 242 point screen. On a
// round screen scrolling rows keep small side insets and use the width of the circle where they pass;
// the page's top and bottom padding let the first and the last row rest where the circle is as wide
// as they are.
QtObject {
    id: dims

    property real screenWidth: 198
    property real screenHeight: 242
    property bool round: false

    readonly property real scale: screenWidth / 198

    function pt(points) {
        return points * scale
    }

    readonly property real radius: Math.min(screenWidth, screenHeight) / 2
    // The part of a round screen a square inscribed in it leaves on each side.
    readonly property real roundInset: round ? radius * (1 - Math.SQRT1_2) : 0

    // Half the width of the circle at `offset` from its centre line; the whole half width on a
    // rectangular screen.
    function halfChord(offset) {
        if (!round)
            return screenWidth / 2
        return Math.sqrt(Math.max(0, radius * radius - offset * offset))
    }
    // How far from the centre line a row as wide as the page's column stays inside the circle.
    readonly property real rowReach: Math.sqrt(Math.max(0, radius * radius - Math.pow(screenWidth / 2 - pageInsetX, 2)))

    // Page edges.
    readonly property real pageInsetX: round ? pt(14) : pt(5)
    readonly property real pageInsetTop: round ? Math.max(pt(2), screenHeight / 2 - rowReach - headerInsetTop - headerHeight) : pt(2)
    readonly property real pageInsetBottom: round ? screenHeight / 2 - rowReach : pt(10)

    // Navigation header.
    readonly property real headerHeight: pt(30)
    // On a round screen the buttons sit a little lower, where the circle is wider, and out towards
    // its edge (their glyphs inside it), so that a short title fits between them on one line.
    readonly property real headerInsetX: round ? roundInset + pt(2) : pt(5)
    readonly property real headerInsetTop: round ? roundInset * 0.9 : 0
    // How far a header button's target reaches past its glyph, and the gap to the title.
    readonly property real headerButtonSlack: pt(4)
    readonly property real headerTitleGap: pt(2)
    // The title's own line under the buttons, where it does not fit between them.
    readonly property real headerTitleLine: pt(22)

    // Touch targets: buttons and rows take this height; nothing a finger presses is smaller than
    // `minimumTarget`.
    readonly property real touchTarget: pt(40)
    readonly property real minimumTarget: pt(34)
    // No text a user must read is drawn smaller, however a row is shrunk to fit the circle.
    readonly property real readableText: pt(11)

    // The number pad: the gap between keys and the height of the typed amount.
    readonly property real keyGap: pt(3)
    readonly property real keypadDisplayHeight: pt(30)
    readonly property real keyRadiusRatio: 2.6
    // What a round pad keeps clear of the circle's edge.
    readonly property real keypadEdgeMargin: pt(2)
    // The rectangular pad's confirm key, wider than a digit's target.
    readonly property real doneKeyWidth: pt(48)
    readonly property real wheelSpacing: pt(4)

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
    // A picker's rows leave their text as much room as they can.
    readonly property real choicePaddingX: pt(7)
    readonly property real choiceSpacing: pt(5)
    readonly property real hairline: Math.max(1, pt(0.5))
    // The gap above a proportion bar under a row's text.
    readonly property real barSpacing: pt(4)

    // Category badges.
    readonly property real badgeSymbol: pt(13)
    readonly property real badgeEmoji: pt(17)
    readonly property real badgeContainer: pt(30)
    readonly property real badgeFreeMargin: pt(12)
    // A count on a navigation entry.
    readonly property real countBadgeHeight: pt(20)
    readonly property real countBadgePaddingX: pt(6)

    // Icons inside labels and buttons.
    readonly property real iconSmall: pt(13)
    readonly property real iconMedium: pt(17)
    readonly property real iconLarge: pt(22)
    // The "not sent" mark beside an operation.
    readonly property real unsentMark: pt(12)

    // Budget rows: their lines and the spending bar.
    readonly property real budgetLineSpacing: pt(5)
    readonly property real barHeight: pt(5)

    // The switch of a toggle row.
    readonly property real toggleWidth: pt(40)
    readonly property real toggleHeight: pt(24)
    readonly property real toggleInset: pt(2)
}
