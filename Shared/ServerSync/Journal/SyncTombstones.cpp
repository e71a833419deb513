#include "Shared/ServerSync/Journal/SyncTombstones.h"

#include "Models/SyncTombstone.h"
#include "Platform/RecordStore/RecordContext.h"
#include "Platform/Sqlite.h"
#include "Platform/UuidText.h"

#include <unordered_set>

namespace SyncTombstones {

namespace {

// Records looked up by UUID match it in any letter case, so their tombstones do too.
QString canonical(const QString& recordID)
{
    if (const std::optional<QUuid> id = UuidText::parse(recordID))
        return id->toString(QUuid::WithoutBraces);
    return recordID;
}

// The latest deletion kept for the record (the first kept, at equal times: rows come in the
// index's order, which ends in insertion order). A record has one or two at most, so they are
// compared here rather than sorted by SQLite, which would build a temporary table for every
// lookup of a pull.
std::shared_ptr<SyncTombstone> find(RecordContext& context, const QString& entity, const QString& recordID)
{
    std::shared_ptr<SyncTombstone> latest;
    for (auto& kept : context.fetch(FetchDescriptor<SyncTombstone>{
             {Condition::equal("entity", entity), Condition::equal("recordID", canonical(recordID))}})) {
        if (!latest || kept->updatedAt() > latest->updatedAt())
            latest = std::move(kept);
    }
    return latest;
}

// Of `ids`, those that may have a deletion of `entity` kept: when the store keeps few deletions of
// the type against the page (the usual case), their ids are read in one pass, cheaper than looking
// up every id of the page; otherwise every id may have one.
std::vector<QUuid> mayBeKept(RecordContext& context, const QString& entity, const std::vector<QUuid>& ids)
{
    const std::unordered_set<QUuid, UuidHash> wanted(ids.begin(), ids.end());
    std::unordered_set<QUuid, UuidHash> found;
    const auto note = [&](QAnyStringView text) {
        const QUuid id = QUuid::fromString(text);
        if (!id.isNull() && wanted.count(id))
            found.insert(id);
    };
    // Deletions not yet written are looked at here; the read below sees the rest.
    for (const auto& record : context.unwrittenChanges(SyncTombstone::entityDescription())) {
        const auto& kept = static_cast<const SyncTombstone&>(*record);
        if (kept.entityName() == entity)
            note(kept.recordID());
    }
    const auto most = std::int64_t(4 * ids.size());
    try {
        auto& read = context.prepareStoredRead(R"(SELECT "recordID" FROM "SyncTombstone" WHERE "entity" = ? LIMIT ?)");
        read.bind(1, entity);
        read.bind(2, most + 1);
        for (std::int64_t rows = 1; read.step(); ++rows) {
            if (rows > most) {
                read.reset();
                return ids;
            }
            const std::string_view text = read.utf8(0);
            note(QUtf8StringView(text.data(), qsizetype(text.size())));
        }
    } catch (const SqliteError& error) {
        throw storeErrorFrom(error);
    }
    return {found.begin(), found.end()};
}

} // namespace

void Known::load(RecordContext& context, const QString& entity, const std::vector<QUuid>& ids)
{
    auto& latest = m_latest[entity];
    for (const QUuid& id : ids)
        latest.try_emplace(id, nullptr);
    const std::vector<QUuid> candidates = mayBeKept(context, entity, ids);
    // Batches of one length share one statement; the last is filled up with its own last id.
    constexpr size_t batch = 100;
    for (size_t first = 0; first < candidates.size(); first += batch) {
        std::vector<SqlValue> texts;
        texts.reserve(batch);
        for (size_t i = first; i < first + batch; ++i)
            texts.push_back(candidates[std::min(i, candidates.size() - 1)].toString(QUuid::WithoutBraces));
        for (auto& kept : context.fetch(FetchDescriptor<SyncTombstone>{
                 {Condition::equal("entity", entity), Condition::oneOf("recordID", std::move(texts))}})) {
            const std::optional<QUuid> id = UuidText::parse(kept->recordID());
            if (!id)
                continue;
            auto& known = latest[*id];
            if (!known || kept->updatedAt() > known->updatedAt())
                known = std::move(kept);
        }
    }
}

void Known::remember(RecordContext& context, const QString& entity, const QUuid& id, Instant deletedAt)
{
    std::shared_ptr<SyncTombstone>* known = find(entity, id);
    if (!known) {
        SyncTombstones::remember(context, entity, id.toString(QUuid::WithoutBraces), deletedAt);
    } else if (!*known) {
        *known = std::make_shared<SyncTombstone>(entity, id.toString(QUuid::WithoutBraces), deletedAt);
        context.insert(*known);
    } else if ((*known)->updatedAt() < deletedAt) {
        (*known)->setUpdatedAt(deletedAt);
    }
}

bool Known::buries(RecordContext& context, const QString& entity, const QUuid& id, Instant updatedAt)
{
    const std::shared_ptr<SyncTombstone>* known = find(entity, id);
    if (!known)
        return SyncTombstones::buries(context, entity, id.toString(QUuid::WithoutBraces), updatedAt);
    return *known && (*known)->updatedAt() >= updatedAt;
}

std::shared_ptr<SyncTombstone>* Known::find(const QString& entity, const QUuid& id)
{
    const auto ofEntity = m_latest.find(entity);
    if (ofEntity == m_latest.end())
        return nullptr;
    const auto known = ofEntity->second.find(id);
    return known == ofEntity->second.end() ? nullptr : &known->second;
}

void remember(RecordContext& context, const QString& entity, const QString& recordID, Instant deletedAt)
{
    if (auto kept = find(context, entity, recordID)) {
        if (kept->updatedAt() < deletedAt)
            kept->setUpdatedAt(deletedAt);
        return;
    }
    context.insert(std::make_shared<SyncTombstone>(entity, canonical(recordID), deletedAt));
}

bool buries(RecordContext& context, const QString& entity, const QString& recordID, Instant updatedAt)
{
    const auto kept = find(context, entity, recordID);
    return kept && kept->updatedAt() >= updatedAt;
}

void prune(RecordContext& context, Instant horizon)
{
    for (const auto& old : context.fetch(FetchDescriptor<SyncTombstone>{{Condition::atMost("updatedAt", horizon)}}))
        if (old->updatedAt() < horizon)
            context.remove(old);
}

} // namespace SyncTombstones
