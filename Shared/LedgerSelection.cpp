#include "Shared/LedgerSelection.h"

#include "Platform/Preferences.h"

namespace LedgerSelection {

QString keySuffix()
{
    const QString scope = Preferences::standard().string(scopeKey).value_or(QString());
    return scope.isEmpty() ? QString() : QStringLiteral(".ledger.") + scope;
}

} // namespace LedgerSelection
