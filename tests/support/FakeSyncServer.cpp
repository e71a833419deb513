/*
 * Plays the server side of synchronisation in memory, by registering handlers on a fake HTTP
 * server for syncing, capabilities and token refresh. A sync request passes the token check, the
 * admission hook, decoding and the intercept hook before it counts as a push or a pull. Pushes go
 * through the same store step that tests call directly, and pulls read back what it kept. One
 * sequence counter runs across all ledgers, so a cursor means the same thing for kept and
 * forwarded changes.
 */
#include "tests/support/FakeSyncServer.h"

#include "Shared/ServerSync/Wire/AccountDocuments.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"

#include <algorithm>

FakeSyncServer::FakeSyncServer(FakeTalliskServer& http) : m_http(http)
{
    // The handlers capture this object and stay registered, so it must live for as long as the
    // HTTP server may answer these paths.
    http.setHandler(QStringLiteral("/v1/sync"), [this](const RecordedRequest& request) { return sync(request); });
    http.setHandler(QStringLiteral("/v1/capabilities"), [this](const RecordedRequest&) {
        if (!contract)
            return FakeResponse::error(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
        return FakeResponse::json(200, ServerCoding::encode(ServerCapabilities{*contract, offersLedgers}));
    });
    http.setHandler(QStringLiteral("/v1/auth/refresh"), [this](const RecordedRequest& request) {
        // Counting up first makes the first pair "access-1" and "refresh-1". The refresh token
        // sent by the client is not compared with anything, and while acceptedTokens is absent
        // there is no list to add to.
        const QString token = QStringLiteral("access-%1").arg(++refreshCount);
        if (acceptedTokens)
            acceptedTokens->insert(token);
        QString user = QStringLiteral("user-1");
        return FakeResponse::json(200, ServerCoding::encode(ServerSession{token, QStringLiteral("refresh-%1").arg(refreshCount),
                                                                          Clock::now() + std::chrono::hours(1),
                                                                          ServerUser{user, QStringLiteral("anna@example.com")}}));
    });
}

void FakeSyncServer::store(const SyncChange& change, const QString& ledger)
{
    const auto key = std::make_tuple(ledger, change.entity, change.id);
    auto existing = m_records.find(key);
    // Only a strictly older change loses. With a kept change at 10:05, one from 10:04 is turned
    // away and one from 10:05 replaces it. A loser uses up a sequence number only when it is
    // forwarded.
    if (existing != m_records.end() && change.updatedAt < existing->second.updatedAt) {
        if (forwardsLosingWrites) {
            SyncChange lost = change;
            lost.sequence = ++m_sequence;
            m_forwarded.emplace_back(ledger, lost);
        }
        return;
    }
    SyncChange kept = change;
    kept.sequence = ++m_sequence;
    // The server's own numbers replace whatever the change carried: version 1 for a new record,
    // then one more than the kept version, so 1 becomes 2. A deletion stays as a record without
    // payload, which lets later pulls pass it on.
    kept.version = existing == m_records.end() ? 1 : existing->second.version.value_or(0) + 1;
    if (kept.deleted)
        kept.payload.reset();
    m_records[key] = kept;
}

std::vector<SyncChange> FakeSyncServer::records(const QString& ledger) const
{
    std::vector<SyncChange> result;
    for (const auto& [key, change] : m_records)
        if (std::get<0>(key) == ledger)
            result.push_back(change);
    // The map is ordered by ledger, entity and id, so sequence order has to be made here.
    std::sort(result.begin(), result.end(), [](const SyncChange& a, const SyncChange& b) { return a.sequence < b.sequence; });
    return result;
}

std::vector<std::pair<QString, SyncChange>> FakeSyncServer::everything() const
{
    std::vector<std::pair<QString, SyncChange>> result;
    for (const auto& [key, change] : m_records)
        result.emplace_back(std::get<0>(key), change);
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.second.sequence < b.second.sequence; });
    return result;
}

void FakeSyncServer::restore(const QString& ledger, const SyncChange& change)
{
    m_records[std::make_tuple(ledger, change.entity, change.id)] = change;
    // Keeps the counter at the highest number restored, in whatever order changes come back. After
    // restoring 7 and then 3 it stays at 7, and the next stored change gets 8.
    m_sequence = std::max(m_sequence, change.sequence.value_or(0));
}

std::vector<SyncRequest> FakeSyncServer::pushes() const { return m_pushes; }
std::vector<SyncRequest> FakeSyncServer::pulls() const { return m_pulls; }

FakeResponse FakeSyncServer::sync(const RecordedRequest& request)
{
    if (acceptedTokens) {
        const QByteArray authorization = request.header("authorization").value_or(QByteArray());
        if (!authorization.startsWith("Bearer ") || !acceptedTokens->contains(QString::fromUtf8(authorization.mid(7))))
            return FakeResponse::error(401, QStringLiteral("unauthorized"), QStringLiteral("Token expired"));
    }
    QString ledger = QString::fromUtf8(request.header("x-tallisk-ledger").value_or(QByteArray()));
    // Runs after the token check but before the body is decoded. The ledger is passed by
    // reference, so a value changed here decides where both pushes and pulls below go.
    if (admit)
        if (std::optional<FakeResponse> refused = admit(request, ledger))
            return *refused;
    SyncRequest body;
    try {
        body = ServerCoding::decode<SyncRequest>(request.body);
    } catch (const std::exception&) {
        return FakeResponse::error(400, QStringLiteral("invalid_json"), QStringLiteral("Cannot read the request"));
    }
    if (intercept)
        if (std::optional<FakeResponse> replaced = intercept(body))
            return *replaced;
    SyncResponse response;
    response.serverTime = Clock::now();
    if (!body.pull) {
        m_pushes.push_back(body);
        for (const SyncChange& change : body.changes)
            store(change, ledger);
        if (stored)
            stored();
        // The cursor goes back as it came: moving it past the new sequence numbers could make the
        // client skip changes of others that it has not pulled yet.
        response.cursor = body.cursor;
        return FakeResponse::json(200, ServerCoding::encode(response));
    }
    m_pulls.push_back(body);
    std::vector<SyncChange> after;
    for (const SyncChange& change : records(ledger))
        if (change.sequence.value_or(0) > body.cursor)
            after.push_back(change);
    // Forwarded losers live outside the map but take numbers from the same counter, so both lists
    // are joined and sorted again before the page is cut.
    for (const auto& [forwardedLedger, change] : m_forwarded)
        if (forwardedLedger == ledger && change.sequence.value_or(0) > body.cursor)
            after.push_back(change);
    std::sort(after.begin(), after.end(), [](const SyncChange& a, const SyncChange& b) { return a.sequence < b.sequence; });
    // With 250 changes waiting and a page size of 100, pulls return 100, 100 and 50, and hasMore
    // is true, true and false. A negative page size counts as 0: the page is then empty and the
    // cursor does not advance, while hasMore still tells whether changes wait.
    const size_t count = std::min(after.size(), size_t(std::max(pageSize, 0)));
    response.changes.assign(after.begin(), after.begin() + qsizetype(count));
    response.cursor = count ? *response.changes.back().sequence : std::max<qint64>(body.cursor, 0);
    response.hasMore = count < after.size();
    return FakeResponse::json(200, ServerCoding::encode(response));
}
