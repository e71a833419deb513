import QtQuick
import TalliskWatch.Components

// A screen of the navigation stack: what the stack's header shows for it, and what the stack hands it.
FocusScope {
    property string title
    // What every screen below the root shares: the store, the currency context and the sync client.
    property PageEnvironment environment
    // The stack that shows this page: push(), pop(), presentSheet(), dismiss().
    property PageNavigation navigation
    // False: the page takes the whole screen and the header stands aside.
    property bool showsHeader: true
    // A button in the header's trailing place (the toolbar's confirmation position): its symbol, the
    // words it stands for, whether it can be pressed. No symbol, no button.
    property string actionSymbol
    property string actionText
    property bool actionEnabled: true
    signal actionTriggered()
    // Work under way that the page waits for: the header shows it, in view however far the page scrolled.
    property bool busy: false
}
