#pragma once

#include "Shared/ServerSync/Wire/SyncDocuments.h"
#include "tests/support/FakeTalliskServer.h"

#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

// A small in-memory sync server on top of the fake HTTP server. It keeps the latest change of
// every record per ledger, last writer wins by `updatedAt` (a later push at an equal time wins),
// gives every accepted change the next sequence number, and answers pulls after a cursor in pages.
// One-shot responses queued on the HTTP server for "/v1/sync" still come first, which is how a
// test makes it misbehave.
class FakeSyncServer {
public:
    explicit FakeSyncServer(FakeTalliskServer& http);

    // Changes per pulled page.
    int pageSize = 100;
    // The capability answer; absent answers 404, as servers from before capabilities do.
    std::optional<int> contract = 2;
    bool offersLedgers = true;
    // When set, sync calls must carry one of these bearer tokens, or get 401.
    std::optional<QSet<QString>> acceptedTokens;
    // Refreshing hands out "access-<n>" tokens and adds them to the accepted ones.
    int refreshCount = 0;
    // Also hands out, in sequence, every write that lost to a later one, as servers that forward
    // their whole log do; the winning state stays as it was.
    bool forwardsLosingWrites = false;
    // Sees every readable sync request first; an answer it gives replaces the normal one.
    std::function<std::optional<FakeResponse>(const SyncRequest&)> intercept;
    // Decides who may sync, before anything else: an answer it gives refuses the request, and it may
    // change `ledger` (the request's "X-Tallisk-Ledger", "" without one) to the space the request
    // reads and writes, as a server with many users keeps each one's personal space apart.
    std::function<std::optional<FakeResponse>(const RecordedRequest&, QString& ledger)> admit;
    // Called after a push has been stored.
    std::function<void()> stored;

    // The latest state of every record of `ledger` ("" for the personal space), in sequence order.
    std::vector<SyncChange> records(const QString& ledger = QString()) const;
    // Every push and pull request received, in order.
    std::vector<SyncRequest> pushes() const;
    std::vector<SyncRequest> pulls() const;
    qint64 lastSequence() const { return m_sequence; }

    // A change as another device would push it.
    void store(const SyncChange& change, const QString& ledger = QString());
    // Every ledger's latest changes, (ledger, change) in sequence order; what restore() takes back.
    std::vector<std::pair<QString, SyncChange>> everything() const;
    // Puts back a change as everything() gave it, with its sequence and version, so that clients'
    // cursors stay valid.
    void restore(const QString& ledger, const SyncChange& change);

private:
    FakeResponse sync(const RecordedRequest& request);

    FakeTalliskServer& m_http;
    qint64 m_sequence = 0;
    // (ledger, entity, id) → the latest change, with its sequence.
    std::map<std::tuple<QString, QString, QString>, SyncChange> m_records;
    // (ledger, losing change with its sequence), when they are forwarded.
    std::vector<std::pair<QString, SyncChange>> m_forwarded;
    std::vector<SyncRequest> m_pushes;
    std::vector<SyncRequest> m_pulls;
};
