// One sync run of ServerAccountStore: push the local changes, then pull the server's.
#include "Shared/ServerSync/ServerAccountStore.h"

#include "Models/CustomCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/MonthlyBudget.h"
#include "Models/SyncRecord.h"
#include "Platform/Preferences.h"
#include "Platform/RecordStore/RecordContext.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/RemoteChanges.h"
#include "Shared/ServerSync/SyncDeletionStore.h"
#include "Shared/ServerSync/ServerPaths.h"
#include "Shared/ServerSync/SyncLogging.h"
#include "Shared/ServerSync/SyncPayloads.h"
#include "Shared/ServerSync/SyncTombstones.h"

#include <QCoroTimer>
#include <QUuid>

namespace {

// The key names no server, user or ledger, so one ID serves them all.
const QString kDeviceIDKey = QStringLiteral("tallisk.server.deviceID");

// Lets the screens run between two pages of a long run.
QCoro::Task<> yieldToEventLoop() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

// The pointer's type alone selects the overload and it is never dereferenced; the text returned is
// the entity name sent with each change.
QString entityName(const FinanceTransaction*) { return QStringLiteral("transaction"); }
QString entityName(const CustomCategory*) { return QStringLiteral("category"); }
QString entityName(const MonthlyBudget*) { return QStringLiteral("budget"); }

// Declarations without bodies: payloadOf() names them only inside decltype, to map a record type
// to its payload type at compile time.
TransactionPayload payloadType(const FinanceTransaction*);
CategoryPayload payloadType(const CustomCategory*);
BudgetPayload payloadType(const MonthlyBudget*);

// Modelled fields are read through the getters in the payload's fields(), and the record's
// extraPayload() goes in beside them.
template <class R>
QByteArray payloadOf(const R& record)
{
    using Payload = decltype(payloadType(&record));
    return ServerCoding::payload(PayloadFields::of<Payload>(record), record.extraPayload());
}

// A record that cannot be written (a date the wire cannot hold, text that is not UTF-8) would fail
// every later run before it reached the pull; it stays on the watch and the rest goes out.
std::optional<SyncChange> writable(SyncChange change)
{
    // A trial encoding whose result is thrown away: a failure shows up here for one change,
    // instead of in sendPush(), where it would end the whole run.
    try {
        (void)change.toJson();
        return change;
    } catch (const EncodingError& error) {
        qCWarning(syncLog) << "Not pushing" << change.entity << change.id << "-" << error.what();
        return std::nullopt;
    }
}

// Encoding can fail at two points, while the payload is built and when the complete change is
// written; both log the record and return nothing, so the caller skips it.
template <class R>
std::optional<SyncChange> changeOf(const R& record)
{
    std::optional<QByteArray> payload;
    try {
        payload = payloadOf(record);
    } catch (const EncodingError& error) {
        qCWarning(syncLog) << "Not pushing" << entityName(&record) << record.wireID() << "-" << error.what();
        return std::nullopt;
    }
    return writable(SyncChange{entityName(&record), record.wireID(), false, record.syncUpdatedAt(), std::nullopt, std::nullopt,
                               std::move(payload)});
}

// Both ends are inclusive. A record stamped later than `through`, for example one edited while the
// run waits, is left for the next run.
std::vector<Condition> window(Instant after, Instant through)
{
    return {Condition::atLeast("syncUpdatedAt", after), Condition::atMost("syncUpdatedAt", through)};
}

} // namespace

// What one run works on, fixed at its start: a ledger switch or sign-out during the run must not
// send this store's changes to another space, nor file another space's cursor under this one.
struct ServerAccountStore::SyncScope {
    // Instants::distantPast() here means that everything up to `through` is pushed.
    Instant after;
    // The start of the run, and the next watermark if the run succeeds.
    Instant through;
    // Where the pull starts; every push of the run carries it too.
    qint64 cursor = 0;
    QString pushKey;
    QString cursorKey;
    RunPin pin;
};

// Server, user and ledger suffix are all part of the key, so each combination keeps its own
// watermark. Server "S" and user "u1" give the prefix, then "S.u1", then the suffix.
QString ServerAccountStore::pushKey() const
{
    return pushKeyPrefix + m_defaults.string(serverKey).value_or(QString()) + QLatin1Char('.') +
           (m_session ? m_session->user.id : QStringLiteral("anonymous")) + LedgerSelection::keySuffix(m_defaults);
}

// Built from the same parts as pushKey() behind another prefix, so the pull position and the push
// watermark can be stored and removed separately.
QString ServerAccountStore::cursorKey() const
{
    return cursorKeyPrefix + m_defaults.string(serverKey).value_or(QString()) + QLatin1Char('.') +
           (m_session ? m_session->user.id : QStringLiteral("anonymous")) + LedgerSelection::keySuffix(m_defaults);
}

// The ID is created on first use and stored at once, so later requests carry the same one.
QString ServerAccountStore::deviceID()
{
    if (const std::optional<QString> stored = m_defaults.string(kDeviceIDKey))
        return *stored;
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_defaults.setString(kDeviceIDKey, created);
    return created;
}

void ServerAccountStore::apply(std::vector<SyncChange> changes, RecordContext& context)
{
    RemoteChanges::apply(std::move(changes), context, m_journal);
}

// Errors from sending or decoding are not handled here; they pass up through the push or pull step
// to the catch in sync().
QCoro::Task<SyncResponse> ServerAccountStore::syncCall(QByteArray body, RunPin pin)
{
    std::optional<QByteArray> sent(std::move(body));
    std::optional<RunPin> pinned(std::move(pin));
    const QByteArray data = co_await send(ServerPaths::sync, QStringLiteral("POST"), std::move(sent), true, true, std::move(pinned));
    co_return ServerCoding::decode<SyncResponse>(data);
}

// Pushes come first, then the pull, and the watermark is stored last. A failure anywhere skips the
// watermark, so the next run pushes the same window again, while the cursors of pages already
// pulled stay saved.
QCoro::Task<> ServerAccountStore::sync(RecordContext* context)
{
    // No co_await stands between this check and setBusy(true), so another call on this thread
    // cannot start a run in the gap.
    if (!m_session || m_isBusy || !context)
        co_return;
    setBusy(true);
    setMessage(std::nullopt);
    try {
        context->save();
        co_await refreshCapabilities();
        if (!m_ledgerID.isEmpty() && !supportsLedgers())
            throw ServerSyncError::response(QStringLiteral("Сервер не поддерживает общие бюджеты. Выберите личное пространство."));
        // The session may have ended while the capabilities were being fetched, and it is
        // dereferenced for the pin below.
        if (!m_session)
            throw ServerSyncError::notSignedIn();

        SyncScope scope;
        scope.through = Clock::now();
        scope.pushKey = pushKey();
        scope.cursorKey = cursorKey();
        scope.pin = RunPin{m_ledgerID, m_session->user.id};
        // Suppose pushOverlap were 5 minutes and the run began at 12:30. A watermark of 12:00
        // gives a window from 11:55; one of 12:40 is 10 minutes ahead, so the window starts at
        // distantPast(), as it does with no watermark.
        const std::optional<Instant> watermark = m_defaults.instant(scope.pushKey);
        // A watermark well in the future means the clock was set back: push everything again.
        scope.after = watermark && *watermark - scope.through <= pushOverlap ? *watermark - pushOverlap : Instants::distantPast();
        // A missing or negative stored cursor becomes 0.
        scope.cursor = std::max<qint64>(m_defaults.integer(scope.cursorKey).value_or(0), 0);

        co_await pushRecords<FinanceTransaction>(context, scope);
        co_await pushRecords<CustomCategory>(context, scope);
        co_await pushRecords<MonthlyBudget>(context, scope);
        // Session and capabilities are tested again because the pushes above have waited on the
        // network. Settings go out only from contract 2 upwards.
        if (m_session && m_capabilities && m_capabilities->contract > 1)
            co_await pushSettings(context, scope);
        // Must precede the pull: it leaves the tombstones that keep a pulled older write from
        // restoring a deleted record.
        co_await pushTombstones(context, scope);
        SyncTombstones::prune(*context, scope.through - SyncTombstones::retention);
        co_await pullChanges(context, scope);

        // The start time is stored, not the finish. If a run lasts from 12:00 to 12:03, a record
        // edited at 12:01 is later than the watermark and falls into the next window.
        m_defaults.setInstant(scope.pushKey, scope.through);
        const Instant finished = Clock::now();
        setLastSyncAt(finished);
        m_defaults.setInstant(lastSyncKey, finished);
        setMessage(QStringLiteral("Синхронизация завершена."));
        setBusy(false);
    } catch (const std::exception& error) {
        setMessage(ServerSyncError::describe(error));
        setBusy(false);
    }
}

// With both keys gone, sync() starts from cursor 0 and distantPast(), so everything is pushed and
// pulled again. The busy check matters because a run in progress would write its own cursor and
// watermark back.
QCoro::Task<> ServerAccountStore::resetSynchronization(RecordContext* context)
{
    if (m_isBusy)
        co_return;
    m_defaults.remove(cursorKey());
    m_defaults.remove(pushKey());
    setMessage(QStringLiteral("Запущена полная пересинхронизация…"));
    co_await sync(context);
}

// If syncBatchSize were 100, 250 records would go as pages of 100, 100 and 50, the short page
// ending the loop; 200 records would need a third, empty fetch to end it.
template <class R>
QCoro::Task<> ServerAccountStore::pushRecords(RecordContext* context, SyncScope scope)
{
    // Pages follow the (time, id) order from the last record sent rather than an offset, so a record
    // edited or deleted on the watch while the run waits cannot shift the pages and leave one unsent.
    std::vector<Condition> next;
    for (;;) {
        std::vector<Condition> predicate = window(scope.after, scope.through);
        predicate.insert(predicate.end(), next.begin(), next.end());
        const auto page = context->fetch(FetchDescriptor<R>{predicate, {{"syncUpdatedAt", true}, {"id", true}}, syncBatchSize});
        if (page.empty())
            co_return;
        std::vector<SyncChange> changes;
        changes.reserve(page.size());
        for (const auto& record : page) {
            if (std::optional<SyncChange> change = changeOf(*record))
                changes.push_back(std::move(*change));
        }
        // Taken from the last row fetched, not the last change kept, so a page whose records all
        // proved unwritable still moves on. It is read before the wait, during which that record
        // could be edited.
        next = {Condition::rowAfter({"syncUpdatedAt", "id"}, {sqlValue(page.back()->syncUpdatedAt()), sqlValue(page.back()->id())})};
        // Counts the page rather than `changes`, since a skipped record would make a full page
        // look like the last one.
        const bool full = page.size() == size_t(syncBatchSize);
        co_await sendPush(std::move(changes), scope);
        if (!full)
            co_return;
        co_await yieldToEventLoop();
    }
}

// Settings are stored as SyncRecord rows whose payload is sent as it stands. They are not paged:
// sendPush() splits the list if the request grows too large.
QCoro::Task<> ServerAccountStore::pushSettings(RecordContext* context, SyncScope scope)
{
    std::vector<Condition> predicate = window(scope.after, scope.through);
    predicate.push_back(Condition::equal("entityName", QStringLiteral("setting")));
    std::vector<SyncChange> changes;
    for (const auto& record : context->fetch(FetchDescriptor<SyncRecord>{predicate})) {
        if (std::optional<SyncChange> change = writable(SyncChange{record->entityName(), record->recordID(), false,
                                                                   record->syncUpdatedAt(), std::nullopt, std::nullopt, record->payload()}))
            changes.push_back(std::move(*change));
    }
    co_await sendPush(std::move(changes), scope);
}

QCoro::Task<> ServerAccountStore::pushTombstones(RecordContext* context, SyncScope scope)
{
    for (std::int64_t offset = 0;;) {
        // No lower bound is passed, unlike in window(), so scope.after does not limit which
        // deletions are sent.
        const std::vector<SyncDeletionRecord> page = m_journal.page(scope.through, offset, syncBatchSize);
        if (page.empty())
            co_return;
        std::vector<SyncChange> changes;
        changes.reserve(page.size());
        for (const SyncDeletionRecord& entry : page) {
            // The deletion outlives its journal entry, so an older write of the record that the
            // server forwards later cannot bring it back.
            SyncTombstones::remember(*context, entry.entity, entry.recordID, entry.updatedAt);
            changes.push_back(SyncChange{entry.entity, entry.recordID, true, entry.updatedAt, std::nullopt, std::nullopt, std::nullopt});
        }
        offset += std::int64_t(page.size());
        co_await sendPush(std::move(changes), scope);
        if (page.size() < size_t(syncBatchSize))
            co_return;
        co_await yieldToEventLoop();
    }
}

// Sends the list as one request, or halves it until each part fits, keeping the order. Five
// changes split into two and three. If the second half fails, the first has already gone out and
// is sent again by the next run.
QCoro::Task<> ServerAccountStore::sendPush(std::vector<SyncChange> changes, SyncScope scope)
{
    // Happens when every record of a page was unwritable, or no setting changed.
    if (changes.empty())
        co_return;
    // Checked before any splitting, because halving the list cannot shrink a single payload.
    for (const SyncChange& change : changes)
        if (change.payload && change.payload->size() > maxPayloadBytes)
            throw ServerSyncError::response(QStringLiteral("Одна из операций содержит слишком большую заметку для синхронизации."));

    // Copies of the changes share their payload bytes, so keeping the list for a split is cheap.
    QByteArray body = ServerCoding::encode(SyncRequest{scope.cursor, deviceID(), changes, false});
    if (body.size() > m_pushBodyLimit) {
        // Ends the recursion: halving one change gives an empty list and the same single change,
        // without end.
        if (changes.size() == 1)
            throw ServerSyncError::response(QStringLiteral("Одна запись слишком велика для отправки на сервер."));
        // Releases the encoded request before the two halves are encoded and awaited.
        body.clear();
        const auto middle = changes.begin() + qsizetype(changes.size() / 2);
        std::vector<SyncChange> first(changes.begin(), middle);
        std::vector<SyncChange> second(middle, changes.end());
        changes.clear();
        co_await sendPush(std::move(first), scope);
        co_await sendPush(std::move(second), scope);
        co_return;
    }
    RunPin pin = scope.pin;
    // The response is dropped, its cursor included, so the pull still starts from scope.cursor and
    // passes over nothing.
    co_await syncCall(std::move(body), std::move(pin));
}

// Each page is applied, saved and only then recorded in the cursor. A failure in between fetches
// that page again instead of skipping it.
QCoro::Task<> ServerAccountStore::pullChanges(RecordContext* context, SyncScope scope)
{
    for (qint64 cursor = scope.cursor;;) {
        QByteArray pull = ServerCoding::encode(SyncRequest{cursor, deviceID(), {}, true});
        RunPin pin = scope.pin;
        const SyncResponse response = co_await syncCall(std::move(pull), std::move(pin));
        // An equal cursor is accepted here, as on a last page with nothing new.
        if (response.cursor < cursor)
            throw ServerSyncError::response(QStringLiteral("Сервер вернул некорректный курсор синхронизации."));
        // Comes after the wait and before apply(), since the ledger or account may have changed
        // while the request was out.
        checkPin(scope.pin);
        apply(response.changes, *context);
        context->save();
        m_defaults.setInteger(scope.cursorKey, response.cursor);
        if (!response.hasMore.value_or(false))
            co_return;
        // Only equality can get this far. A page requested at cursor 40 that answers 40 with
        // hasMore set would be requested forever.
        if (response.cursor <= cursor)
            throw ServerSyncError::response(QStringLiteral("Сервер не смог продолжить постраничную синхронизацию."));
        cursor = response.cursor;
        co_await yieldToEventLoop();
    }
}
