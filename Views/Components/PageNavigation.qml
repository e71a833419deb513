import QtQuick

// What a page asks of the stack that shows it; `WatchNavigationStack` hands every page itself as
// `navigation`. Pages name this type rather than the stack's, which names theirs. The functions
// here do nothing: the stack gives each its work.
FocusScope {
    // Shows `page` (a URL or a Component) on top with `properties`, and returns it.
    function push(page, properties) {
        return null
    }
    // The same without the transition: for a page that opens together with the one below it.
    function pushImmediately(page, properties) {
        return null
    }
    // Back to the page below; the first page stays.
    function pop() {}
    // Shows `page` as a sheet over everything, in a stack of its own with a cancel button.
    function presentSheet(page, properties) {}
    // Closes the sheet shown over this stack.
    function dismissSheet() {}
    // Closes the sheet this stack is shown in.
    function dismiss() {}
}
