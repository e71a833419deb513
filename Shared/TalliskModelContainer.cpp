/*
 * Holds the ledger schema and opens the store of one scope in at most two attempts, first the
 * persistent one and then an in-memory one under a recovery name. A malformed scope is raised as a
 * StoreError before the first opening, so it takes the same path as a store that fails to open.
 * Other exception types are not caught here and reach the caller.
 */
#include "Shared/TalliskModelContainer.h"

#include "Models/CustomCategory.h"
#include "Models/ExchangeRate.h"
#include "Models/FinanceAccount.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Models/MonthlyBudget.h"
#include "Models/SyncRecord.h"
#include "Models/SyncTombstone.h"
#include "Platform/RecordStore/StoreLogging.h"

#include <QtGlobal>

namespace TalliskModelContainer {

namespace {
// Created on first use, so it does not depend on the order in which static objects are
// initialised. While it is empty, make uses RecordContainer::open.
Opener& opener()
{
    static Opener instance;
    return instance;
}
} // namespace

const Schema& schema()
{
    static const Schema instance{QStringLiteral("1.0.0"),
                                 {&FinanceTransaction::entityDescription(), &MonthlyBudget::entityDescription(),
                                  &CustomCategory::entityDescription(), &SyncTombstone::entityDescription(),
                                  &FinanceAccount::entityDescription(), &FinanceTransfer::entityDescription(),
                                  &ExchangeRate::entityDescription(), &SyncRecord::entityDescription()}};
    return instance;
}

bool isValidScope(const QString& scope)
{
    if (scope.isEmpty())
        return true;
    if (scope.size() != 32)
        return false;
    // The ranges are plain ASCII, so upper-case A to F and digits of other scripts are refused.
    for (const QChar c : scope)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

std::shared_ptr<RecordContainer> make(const QString& scope)
{
    // Both attempts go through this one function, so a replaced opener governs the recovery store
    // too.
    const auto open = [](const StoreConfiguration& configuration) {
        return opener() ? opener()(schema(), configuration) : RecordContainer::open(schema(), configuration);
    };

    StoreConfiguration persistent;
    // For the personal space the name keeps the default that StoreConfiguration gives it.
    if (!scope.isEmpty())
        persistent.name = QStringLiteral("TalliskLedger-") + scope;
    try {
        // The scope becomes part of a file name; anything but its own form would choose another file.
        if (!isValidScope(scope))
            throw StoreError("Not a ledger scope: " + scope.toStdString());
        return open(persistent);
    } catch (const StoreError& error) {
        // The unreadable store stays where it is; it is tried again the next time the process opens this scope.
        qCWarning(storeLog, "The store of scope \"%s\" cannot be opened (%s); an empty store in memory takes its place for this run",
                 qUtf8Printable(scope), error.what());
    }

    StoreConfiguration recovery;
    recovery.name = scope.isEmpty() ? QStringLiteral("TalliskRecovery") : QStringLiteral("TalliskRecovery-") + scope;
    recovery.isStoredInMemoryOnly = true;
    try {
        return open(recovery);
    } catch (const StoreError& error) {
        // qFatal does not return, so no result is needed after it. The temporary byte array lives
        // until the call ends, which keeps constData valid.
        qFatal("%s", (QStringLiteral("Не удалось создать хранилище Tallisk: ") + QString::fromStdString(error.what())).toUtf8().constData());
    }
}

// An empty function brings RecordContainer::open back.
void setOpenerForTesting(Opener replacement) { opener() = std::move(replacement); }

} // namespace TalliskModelContainer
