#pragma once

#include <QString>

class Preferences;

// Scopes preference keys to the active ledger.
namespace LedgerSelection {

// The preference holding the active ledger scope; empty or missing means the personal space.
inline const QString scopeKey = QStringLiteral("tallisk.server.ledger.scope");

// "" in the personal space, otherwise ".ledger." and the scope. Read afresh on every call.
QString keySuffix();
// The same, from the given preferences rather than the standard ones.
QString keySuffix(const Preferences& preferences);

} // namespace LedgerSelection
