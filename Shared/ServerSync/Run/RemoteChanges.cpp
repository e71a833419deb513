#include "Shared/ServerSync/Run/RemoteChanges.h"

#include "Models/CustomCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/MonthlyBudget.h"
#include "Models/SyncRecord.h"
#include "Platform/RecordStore/RecordContext.h"
#include "Platform/UuidHash.h"
#include "Platform/UuidText.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "Shared/ServerSync/Journal/SyncTombstones.h"
#include "Shared/ServerSync/SyncLogging.h"
#include "Shared/ServerSync/Wire/PulledPayload.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"

#include <algorithm>
#include <unordered_map>

namespace RemoteChanges {

namespace {

// A payload read once: its typed fields and the keys kept beside the record. A change read from a
// page for applying brings it read; any other is read from its tree or its text. Null when the
// payload does not read as P.
template <class P>
const TypedPayload<P>* readPayload(const SyncChange& change, PulledPayload& read)
{
    const PulledPayload* pulled = change.pulled.get();
    if (!pulled || !(pulled->typed<P>() || pulled->refusal())) {
        read = change.payloadTree ? PulledPayload::fromTree<P>(*change.payloadTree) : PulledPayload::fromText<P>(*change.payload);
        pulled = &read;
    }
    if (const std::string* refusal = pulled->refusal()) {
        qCInfo(syncLog) << "Skipping an unreadable" << change.entity << "change" << change.id << "-" << refusal->c_str();
        return nullptr;
    }
    return pulled->typed<P>();
}

template <class R>
std::shared_ptr<R> firstWhere(RecordContext& context, std::vector<Condition> predicate)
{
    auto found = context.fetch(FetchDescriptor<R>{std::move(predicate), {}, 1});
    return found.empty() ? nullptr : found.front();
}

// A new record from a payload. Only its kind differs from an update: a created record takes it
// through TransactionKind, so only the exact word "income" stays income.
template <class R, class P>
std::shared_ptr<R> created(const QUuid& id, const P& payload, Instant updatedAt)
{
    // Made with its id: drawing a random one first would ask the processor for fresh randomness per record.
    auto record = std::make_shared<R>(id);
    PayloadFields::create(*record, payload);
    if constexpr (requires { payload.kindRawValue; })
        record->setKind(TransactionKinds::fromStored(payload.kindRawValue));
    record->setSyncUpdatedAt(updatedAt);
    return record;
}

template <class R>
std::shared_ptr<R> byId(const QUuid& id, RecordContext& context)
{
    return firstWhere<R>(context, {Condition::equal("id", id)});
}

// The records of one type that a page names, read with one query per hundred ids instead of one
// per change, and kept up to date as the page creates and deletes them.
template <class R>
struct Found {
    bool loaded = false;
    std::unordered_map<QUuid, std::shared_ptr<R>, UuidHash> byId;
};

// What a page has read of the store, and the deletions it knows of.
struct Page {
    const std::vector<SyncChange>& changes;
    std::tuple<Found<FinanceTransaction>, Found<CustomCategory>, Found<MonthlyBudget>> found;
    SyncTombstones::Known tombstones;

    // The records of R that the page's changes of `entity` name, with their deletions; read on first use.
    template <class R>
    std::unordered_map<QUuid, std::shared_ptr<R>, UuidHash>& records(const QString& entity, RecordContext& context)
    {
        Found<R>& found = std::get<Found<R>>(this->found);
        if (found.loaded)
            return found.byId;
        std::vector<QUuid> recordIDs;
        std::vector<SqlValue> ids;
        for (const SyncChange& change : changes) {
            if (change.entity != entity)
                continue;
            if (const std::optional<QUuid> id = UuidText::parse(change.id)) {
                recordIDs.push_back(*id);
                ids.push_back(sqlValue(*id));
            }
        }
        // Batches of one length share one statement; the last is filled up with its own last id.
        constexpr size_t batch = 100;
        for (size_t first = 0; first < ids.size(); first += batch) {
            std::vector<SqlValue> some;
            some.reserve(batch);
            for (size_t i = first; i < first + batch; ++i)
                some.push_back(ids[std::min(i, ids.size() - 1)]);
            for (auto& record : context.fetch(FetchDescriptor<R>{{Condition::oneOf("id", std::move(some))}}))
                found.byId.try_emplace(record->id(), std::move(record));
        }
        tombstones.load(context, entity, recordIDs);
        found.loaded = true;
        return found.byId;
    }
};

template <class R, class P>
void applyTyped(const SyncChange& change, const QUuid& id, RecordContext& context, Page& page)
{
    std::unordered_map<QUuid, std::shared_ptr<R>, UuidHash>& records = page.records<R>(change.entity, context);
    const auto existing = records.find(id);
    if (change.deleted) {
        page.tombstones.remember(context, change.entity, id, change.updatedAt);
        if (existing != records.end() && existing->second->syncUpdatedAt() <= change.updatedAt) {
            context.remove(existing->second);
            records.erase(existing);
        }
        return;
    }
    if (!change.payload)
        return;
    PulledPayload read;
    const TypedPayload<P>* payload = readPayload<P>(change, read);
    if (!payload)
        return;
    if (existing != records.end()) {
        R& record = *existing->second;
        if (record.syncUpdatedAt() < change.updatedAt) {
            update(record, payload->typed, change.updatedAt);
            record.setSyncID(change.id);
            record.setExtraPayload(payload->extras);
        }
        return;
    }
    if (page.tombstones.buries(context, change.entity, id, change.updatedAt))
        return;
    auto record = created<R>(id, payload->typed, change.updatedAt);
    record->setSyncID(change.id);
    record->setExtraPayload(payload->extras);
    context.insert(record);
    records.emplace(id, std::move(record));
}

void applyV1(const SyncChange& change, const QUuid& id, RecordContext& context, Page& page)
{
    if (change.entity == QLatin1String("transaction"))
        applyTyped<FinanceTransaction, TransactionPayload>(change, id, context, page);
    else if (change.entity == QLatin1String("category"))
        applyTyped<CustomCategory, CategoryPayload>(change, id, context, page);
    else if (change.entity == QLatin1String("budget"))
        applyTyped<MonthlyBudget, BudgetPayload>(change, id, context, page);
}

// What the whole-record paths share: a deletion is remembered, a newer record wins, a deletion
// removes the record. True when the change is done with before its payload is read.
template <class R>
bool settledWithoutPayload(const SyncChange& change, const std::shared_ptr<R>& record, RecordContext& context)
{
    if (change.deleted)
        SyncTombstones::remember(context, change.entity, change.id, change.updatedAt);
    if (record && record->syncUpdatedAt() > change.updatedAt)
        return true;
    if (change.deleted) {
        if (record)
            context.remove(record);
        return true;
    }
    return !change.payload;
}

template <class R, class P>
void applyWhole(const SyncChange& change, RecordContext& context)
{
    auto record = firstWhere<R>(context, {Condition::equal("syncID", change.id)});
    if (settledWithoutPayload(change, record, context))
        return;
    PulledPayload read;
    const TypedPayload<P>* payload = readPayload<P>(change, read);
    if (!payload)
        return;
    if (!record) {
        if (SyncTombstones::buries(context, change.entity, change.id, change.updatedAt))
            return;
        record = std::make_shared<R>(change.id, change.updatedAt);
        context.insert(record);
    }
    PulledFields::apply(*record, payload->typed, change.updatedAt);
    record->setExtraPayload(payload->extras);
    record->setSyncUpdatedAt(change.updatedAt);
}

} // namespace

std::shared_ptr<FinanceTransaction> transaction(const QUuid& id, RecordContext& context) { return byId<FinanceTransaction>(id, context); }
std::shared_ptr<CustomCategory> category(const QUuid& id, RecordContext& context) { return byId<CustomCategory>(id, context); }
std::shared_ptr<MonthlyBudget> budget(const QUuid& id, RecordContext& context) { return byId<MonthlyBudget>(id, context); }

void update(FinanceTransaction& record, const TransactionPayload& p, Instant updatedAt)
{
    PayloadFields::update(record, p);
    record.setSyncUpdatedAt(updatedAt);
}

void update(CustomCategory& record, const CategoryPayload& p, Instant updatedAt)
{
    PayloadFields::update(record, p);
    record.setSyncUpdatedAt(updatedAt);
}

void update(MonthlyBudget& record, const BudgetPayload& p, Instant updatedAt)
{
    PayloadFields::update(record, p);
    record.setSyncUpdatedAt(updatedAt);
}

void applyV2(const SyncChange& change, RecordContext& context)
{
    if (change.entity == QLatin1String("account"))
        applyWhole<FinanceAccount, AccountPayload>(change, context);
    else if (change.entity == QLatin1String("transfer"))
        applyWhole<FinanceTransfer, TransferPayload>(change, context);
    else if (change.entity == QLatin1String("rate"))
        applyWhole<ExchangeRate, RatePayload>(change, context);
}

void applyRecord(const SyncChange& change, RecordContext& context)
{
    auto record = firstWhere<SyncRecord>(context, {Condition::equal("entityName", change.entity), Condition::equal("recordID", change.id)});
    if (settledWithoutPayload(change, record, context))
        return;
    if (record) {
        record->setPayload(*change.payload);
        record->setSyncUpdatedAt(change.updatedAt);
    } else if (!SyncTombstones::buries(context, change.entity, change.id, change.updatedAt)) {
        context.insert(std::make_shared<SyncRecord>(change.entity, change.id, *change.payload, change.updatedAt));
    }
}

void apply(std::vector<SyncChange> changes, RecordContext& context, SyncDeletionStore& journal)
{
    std::stable_sort(changes.begin(), changes.end(),
                     [](const SyncChange& a, const SyncChange& b) { return a.sequence.value_or(0) < b.sequence.value_or(0); });
    static const QSet<QString> byUuid{QStringLiteral("transaction"), QStringLiteral("category"), QStringLiteral("budget")};
    static const QSet<QString> whole{QStringLiteral("account"), QStringLiteral("transfer"), QStringLiteral("rate")};
    Page page{changes, {}, {}};
    for (const SyncChange& change : changes) {
        if (byUuid.contains(change.entity)) {
            if (const std::optional<QUuid> id = UuidText::parse(change.id))
                applyV1(change, *id, context, page);
        } else if (whole.contains(change.entity)) {
            applyV2(change, context);
        } else if (SyncRecord::storedEntities().contains(change.entity)) {
            applyRecord(change, context);
        }
        journal.remove(change.entity, change.id, change.updatedAt);
    }
}

} // namespace RemoteChanges
