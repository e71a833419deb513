#include "Shared/ServerSync/Run/SyncRun.h"

#include "Shared/ServerSync/Account/ServerAccountStore.h"

#include "Models/CustomCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/MonthlyBudget.h"
#include "Models/SyncRecord.h"
#include "Platform/Preferences.h"
#include "Platform/RecordStore/RecordContext.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Run/RemoteChanges.h"
#include "Shared/ServerSync/Wire/SyncBodyWriter.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "Shared/ServerSync/Wire/ServerPaths.h"
#include "Shared/ServerSync/SyncLogging.h"
#include "Shared/ServerSync/Wire/SyncPayloads.h"
#include "Shared/ServerSync/Journal/SyncTombstones.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QUuid>

namespace {

// Enough for the indexes of a history of 100,000 operations.
constexpr std::int64_t pullCacheKibibytes = 8 * 1024;

// Lets the screens run between two pages of a long run.
QCoro::Task<> yieldToEventLoop() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

QString entityName(const FinanceTransaction*) { return QStringLiteral("transaction"); }
QString entityName(const CustomCategory*) { return QStringLiteral("category"); }
QString entityName(const MonthlyBudget*) { return QStringLiteral("budget"); }

template <class R>
struct PayloadType;
template <>
struct PayloadType<FinanceTransaction> {
    using type = TransactionPayload;
};
template <>
struct PayloadType<CustomCategory> {
    using type = CategoryPayload;
};
template <>
struct PayloadType<MonthlyBudget> {
    using type = BudgetPayload;
};

template <class R>
QByteArray payloadOf(const R& record)
{
    using Payload = typename PayloadType<R>::type;
    return ServerCoding::payload(PayloadFields::of<Payload>(record), record.extraPayload());
}

// A record that cannot be written (a date the wire cannot hold) would fail
// every later run before it reached the pull; it stays on the watch and the rest goes out. Payloads
// are already in the wire's own form here, which the body writer copies as they are.
std::optional<SyncChange> writable(SyncChange change)
{
    if (ServerCoding::isWritable(change.updatedAt))
        return change;
    qCWarning(syncLog) << "Not pushing" << change.entity << change.id << "- A date outside the years 0000-9999 cannot be written.";
    return std::nullopt;
}

// A kept payload in the wire's own form; absent, with a log line, when it is not JSON.
std::optional<QByteArray> wireFormOf(const SyncRecord& record)
{
    try {
        return ServerCoding::wireText(ServerCoding::parse(record.payload()));
    } catch (const std::exception& error) {
        qCWarning(syncLog) << "Not pushing" << record.entityName() << record.recordID() << "-" << error.what();
        return std::nullopt;
    }
}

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

std::vector<Condition> window(Instant after, Instant through)
{
    return {Condition::atLeast("syncUpdatedAt", after), Condition::atMost("syncUpdatedAt", through)};
}

} // namespace

SyncRun::SyncRun(ServerAccountStore& client, RecordContext& context) : m_client(client), m_context(context)
{
    Preferences& defaults = client.defaults();
    m_through = Clock::now();
    m_pushKey = client.pushKey();
    m_cursorKey = client.cursorKey();
    m_pin = ServerRequests::RunPin{client.ledgerID(), client.session() ? client.session()->user.id : QString()};
    const std::optional<Instant> watermark = defaults.instant(m_pushKey);
    // A watermark well in the future means the clock was set back: push everything again.
    m_after = watermark && *watermark - m_through <= ServerAccountStore::pushOverlap ? *watermark - ServerAccountStore::pushOverlap
                                                                                      : Instants::distantPast();
    m_cursor = std::max<qint64>(defaults.integer(m_cursorKey).value_or(0), 0);
}

QCoro::Task<> SyncRun::run()
{
    co_await pushRecords<FinanceTransaction>();
    co_await pushRecords<CustomCategory>();
    co_await pushRecords<MonthlyBudget>();
    if (m_client.session() && m_client.capabilities() && m_client.capabilities()->contract > 1)
        co_await pushSettings();
    co_await pushDeletions();
    SyncTombstones::prune(m_context, m_through - SyncTombstones::retention);
    co_await pullChanges();
    m_client.defaults().setInstant(m_pushKey, m_through);
}

template <class R>
QCoro::Task<> SyncRun::pushRecords()
{
    // Pages follow the (time, id) order from the last record sent rather than an offset, so a record
    // edited or deleted on the watch while the run waits cannot shift the pages and leave one unsent.
    // After the first page the row comparison alone bounds the window from below (the last record
    // sent lies in it), so SQLite's walk of the (time, id) index starts at that record instead of
    // at the window's start for every page.
    std::optional<Condition> next;
    for (;;) {
        std::vector<Condition> predicate =
            next ? std::vector<Condition>{*next, Condition::atMost("syncUpdatedAt", m_through)} : window(m_after, m_through);
        const auto page = m_context.fetch(
            FetchDescriptor<R>{predicate, {{"syncUpdatedAt", true}, {"id", true}}, ServerAccountStore::syncBatchSize});
        if (page.empty())
            co_return;
        std::vector<SyncChange> changes;
        changes.reserve(page.size());
        for (const auto& record : page) {
            if (std::optional<SyncChange> change = changeOf(*record))
                changes.push_back(std::move(*change));
        }
        next = Condition::rowAfter({"syncUpdatedAt", "id"}, {sqlValue(page.back()->syncUpdatedAt()), sqlValue(page.back()->id())});
        const bool full = page.size() == size_t(ServerAccountStore::syncBatchSize);
        co_await sendPush(std::move(changes));
        if (!full)
            co_return;
        co_await yieldToEventLoop();
    }
}

QCoro::Task<> SyncRun::pushSettings()
{
    std::vector<Condition> predicate = window(m_after, m_through);
    predicate.push_back(Condition::equal("entityName", QStringLiteral("setting")));
    std::vector<SyncChange> changes;
    for (const auto& record : m_context.fetch(FetchDescriptor<SyncRecord>{predicate})) {
        std::optional<QByteArray> payload = wireFormOf(*record);
        if (!payload)
            continue;
        if (std::optional<SyncChange> change = writable(SyncChange{record->entityName(), record->recordID(), false,
                                                                   record->syncUpdatedAt(), std::nullopt, std::nullopt, std::move(payload)}))
            changes.push_back(std::move(*change));
    }
    co_await sendPush(std::move(changes));
}

QCoro::Task<> SyncRun::pushDeletions()
{
    for (std::int64_t offset = 0;;) {
        const std::vector<SyncDeletionRecord> page =
            m_client.deletionJournal().page(m_through, offset, ServerAccountStore::syncBatchSize);
        if (page.empty())
            co_return;
        std::vector<SyncChange> changes;
        changes.reserve(page.size());
        for (const SyncDeletionRecord& entry : page) {
            // The deletion outlives its journal entry, so an older write of the record that the
            // server forwards later cannot bring it back.
            SyncTombstones::remember(m_context, entry.entity, entry.recordID, entry.updatedAt);
            changes.push_back(SyncChange{entry.entity, entry.recordID, true, entry.updatedAt, std::nullopt, std::nullopt, std::nullopt});
        }
        offset += std::int64_t(page.size());
        co_await sendPush(std::move(changes));
        if (page.size() < size_t(ServerAccountStore::syncBatchSize))
            co_return;
        co_await yieldToEventLoop();
    }
}

QCoro::Task<> SyncRun::sendPush(std::vector<SyncChange> changes)
{
    if (changes.empty())
        co_return;
    for (const SyncChange& change : changes)
        if (change.payload && change.payload->size() > ServerAccountStore::maxPayloadBytes)
            throw ServerSyncError::response(QCoreApplication::translate("SyncRun", "Одна из операций содержит слишком большую заметку для синхронизации."));

    // Copies of the changes share their payload bytes, so keeping the list for a split is cheap.
    QByteArray body = SyncBodyWriter::write(SyncRequest{m_cursor, m_client.deviceID(), changes, false});
    if (body.size() > m_client.m_pushBodyLimit) {
        if (changes.size() == 1)
            throw ServerSyncError::response(QCoreApplication::translate("SyncRun", "Одна запись слишком велика для отправки на сервер."));
        body.clear();
        const auto middle = changes.begin() + qsizetype(changes.size() / 2);
        std::vector<SyncChange> first(changes.begin(), middle);
        std::vector<SyncChange> second(middle, changes.end());
        changes.clear();
        co_await sendPush(std::move(first));
        co_await sendPush(std::move(second));
        co_return;
    }
    ServerRequests::RunPin pin = m_pin;
    co_await m_client.requests().syncCall(std::move(body), std::move(pin));
}

QCoro::Task<SyncResponse> SyncRun::requestPage(qint64 cursor)
{
    QByteArray pull = ServerCoding::encode(SyncRequest{cursor, m_client.deviceID(), {}, true});
    return m_client.requests().syncCall(std::move(pull), m_pin);
}

QCoro::Task<> SyncRun::pullChanges()
{
    // A page's records go into the indexes of ids and times in random order; with the store's
    // small cache, their pages would be written out and read back several times per page.
    const RecordContext::CacheWidening widened = m_context.widenCache(pullCacheKibibytes);
    qint64 cursor = m_cursor;
    std::optional<QCoro::Task<SyncResponse>> next = requestPage(cursor);
    for (;;) {
        SyncResponse response = co_await *next;
        next.reset();
        if (response.cursor < cursor)
            throw ServerSyncError::response(QCoreApplication::translate("SyncRun", "Сервер вернул некорректный курсор синхронизации."));
        m_client.requests().checkPin(m_pin);
        const bool more = response.hasMore.value_or(false);
        // The next page depends only on this page's cursor: the server makes it and sends it
        // while this one is applied and saved.
        if (more && response.cursor > cursor)
            next = requestPage(response.cursor);
        std::exception_ptr failure;
        try {
            m_client.apply(std::move(response.changes), m_context);
            m_context.save();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // A request left running would outlive the run; its answer no longer matters.
            if (next) {
                try {
                    co_await *next;
                } catch (...) {
                }
            }
            std::rethrow_exception(failure);
        }
        m_client.defaults().setInteger(m_cursorKey, response.cursor);
        if (!more)
            co_return;
        if (!next)
            throw ServerSyncError::response(QCoreApplication::translate("SyncRun", "Сервер не смог продолжить постраничную синхронизацию."));
        cursor = response.cursor;
        co_await yieldToEventLoop();
    }
}
