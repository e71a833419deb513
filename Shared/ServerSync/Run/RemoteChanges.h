#pragma once

#include "Shared/ServerSync/Wire/SyncDocuments.h"
#include "Shared/ServerSync/Wire/SyncPayloads.h"

#include <QUuid>

#include <memory>
#include <vector>

class CustomCategory;
class FinanceTransaction;
class MonthlyBudget;
class RecordContext;
class SyncDeletionStore;

// Applying one pulled page of changes to the open store. Nothing here saves; the pull saves after
// each page. A store fetch that fails is thrown (StoreError) and stops the page; a change that
// cannot be read is skipped without a word. Every deletion handled is remembered as a tombstone,
// and a change from before a remembered deletion never creates the record again.
namespace RemoteChanges {

// The whole page, in the server's `sequence` order (absent counts as 0, ties keep their order).
// Every change handled without error also drops the `journal` entries it supersedes.
// Transactions, categories and budgets go by their UUID: a strictly newer change wins; a deletion
// wins at an equal time. The records of such a type that the page names are read at once when the
// page reaches its first change of that type.
void apply(std::vector<SyncChange> changes, RecordContext& context, SyncDeletionStore& journal);

// Accounts, transfers and rates, by syncID: the change wins unless the record is newer. The payload
// is the whole record: an absent key writes the field's default.
void applyV2(const SyncChange& change, RecordContext& context);
// Generic records by entity name and record id, payload kept whole.
void applyRecord(const SyncChange& change, RecordContext& context);

std::shared_ptr<FinanceTransaction> transaction(const QUuid& id, RecordContext& context);
std::shared_ptr<CustomCategory> category(const QUuid& id, RecordContext& context);
std::shared_ptr<MonthlyBudget> budget(const QUuid& id, RecordContext& context);

// The fields an update of an existing record takes from its payload (not syncID or extras).
void update(FinanceTransaction& record, const TransactionPayload& payload, Instant updatedAt);
void update(CustomCategory& record, const CategoryPayload& payload, Instant updatedAt);
void update(MonthlyBudget& record, const BudgetPayload& payload, Instant updatedAt);

} // namespace RemoteChanges
