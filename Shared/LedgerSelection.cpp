/*
 * Derives the suffix from the stored scope without caching, so a ledger switch shows at the next
 * call.
 */
#include "Shared/LedgerSelection.h"

#include "Platform/Preferences.h"

namespace LedgerSelection {

QString keySuffix() { return keySuffix(Preferences::standard()); }

QString keySuffix(const Preferences& preferences)
{
    const QString scope = preferences.string(scopeKey).value_or(QString());
    return scope.isEmpty() ? QString() : QStringLiteral(".ledger.") + scope;
}

} // namespace LedgerSelection
