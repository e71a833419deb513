import QtQuick
import TalliskWatch

// What the root hands to every screen below it.
QtObject {
    property LedgerStore store
    property CurrencyContextProvider currencyContext
    // The sync client.
    property QtObject account
}
