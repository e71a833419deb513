#pragma once

#include "Platform/RecordStore/RecordContainer.h"

#include <QString>

#include <functional>
#include <memory>

// The ledger store schema and the opening of one ledger scope's store.
namespace TalliskModelContainer {

// Version 1.0.0: FinanceTransaction, MonthlyBudget, CustomCategory, SyncTombstone, FinanceAccount,
// FinanceTransfer, ExchangeRate, SyncRecord.
const Schema& schema();

// The persistent store of `scope` ("" is the personal space's default store, otherwise
// "TalliskLedger-" + scope). When it cannot be opened, an empty in-memory store named
// "TalliskRecovery-" + scope ("TalliskRecovery" for the personal space) takes its place for this
// run, and the file is left as it is. A scope that is not 32 lower-case hex digits opens no file
// and gets the recovery store. Stops the app only when even that fails.
std::shared_ptr<RecordContainer> make(const QString& scope);

// True for "" and for 32 lower-case hex digits, the only forms a ledger scope takes.
bool isValidScope(const QString& scope);

using Opener = std::function<std::shared_ptr<RecordContainer>(const Schema&, const StoreConfiguration&)>;
// Replaces RecordContainer::open, so tests can make both opening attempts fail.
void setOpenerForTesting(Opener opener);

} // namespace TalliskModelContainer
