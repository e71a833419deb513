#pragma once

#include <QString>

// Scopes preference keys to the active ledger.
namespace LedgerSelection {

// The preference holding the active ledger scope; empty or missing means the personal space.
inline const QString scopeKey = QStringLiteral("tallisk.server.ledger.scope");

// "" in the personal space, otherwise ".ledger." and the scope. Read afresh on every call.
QString keySuffix();

} // namespace LedgerSelection
