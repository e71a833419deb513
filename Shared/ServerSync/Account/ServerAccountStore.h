#pragma once

#include "Platform/Instant.h"
#include "Platform/KeychainBackend.h"
#include "Shared/ServerSync/Wire/AccountDocuments.h"
#include "Shared/ServerSync/Account/KeychainStore.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Account/ServerRequests.h"
#include "Shared/ServerSync/Account/SharedLedgers.h"
#include "Shared/ServerSync/Account/ServerSyncError.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "Shared/ServerSync/Wire/SyncDocuments.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class Preferences;
class RecordContext;

// The watch's sync client: the account state every screen observes and the account operations.
// The calls themselves go through its request layer (ServerRequests), a sync run is a SyncRun, and
// the shared ledgers are SharedLedgers.
// Everything runs on the main thread. Inside, failures are exceptions; the public account
// operations catch them and leave their text in `message`.
class ServerAccountStore : public QObject, private ServerRequests::Owner {
    Q_OBJECT
    // Absent values read as null in QML.
    Q_PROPERTY(QVariant signedInEmail READ signedInEmailValue NOTIFY signedInEmailChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QVariant lastSyncAt READ lastSyncAtValue NOTIFY lastSyncAtChanged)
    Q_PROPERTY(QVariant message READ messageValue NOTIFY messageChanged)
    // A map with "contract" and, when the server says, "ledgers".
    Q_PROPERTY(QVariant capabilities READ capabilitiesValue NOTIFY capabilitiesChanged)
    Q_PROPERTY(QString ledgerID READ ledgerID NOTIFY ledgerIDChanged)
    Q_PROPERTY(QString ledgerName READ ledgerName NOTIFY ledgerNameChanged)
    Q_PROPERTY(bool supportsLedgers READ supportsLedgers NOTIFY supportsLedgersChanged)
    Q_PROPERTY(bool supportsAccounts READ supportsAccounts NOTIFY supportsAccountsChanged)
    // Why the last sync run of this account and ledger failed; null once one succeeds.
    Q_PROPERTY(QVariant lastSyncError READ lastSyncErrorValue NOTIFY lastSyncErrorChanged)
    // Why the session is not in the keychain: the one of this run will not outlive it, or the one
    // stored could not be read at start. Null while the keychain does its part.
    Q_PROPERTY(QVariant keychainProblem READ keychainProblemValue NOTIFY keychainProblemChanged)

public:
    static inline const QString serverKey = QStringLiteral("tallisk.server.url");
    // The keychain account of the stored session; never a preference.
    static inline const QString sessionKey = QStringLiteral("tallisk.server.session");
    static inline const QString capabilitiesKey = QStringLiteral("tallisk.server.capabilities");
    static inline const QString lastSyncKey = QStringLiteral("tallisk.server.lastSync");
    static inline const QString ledgerIDKey = QStringLiteral("tallisk.server.ledger.id");
    static inline const QString ledgerNameKey = QStringLiteral("tallisk.server.ledger.name");
    // Every key that starts with one of these belongs to one server, user and ledger's sync state.
    static inline const QString cursorKeyPrefix = QStringLiteral("tallisk.server.cursor.");
    static inline const QString pushKeyPrefix = QStringLiteral("tallisk.server.lastPush.");

    // Records per push batch.
    static constexpr int syncBatchSize = 100;



    // The app's client, on the standard preferences and the desktop keychain; created on first use.
    static ServerAccountStore& shared();

    // A client of its own, restored from `defaults` and `keychain` as the shared one is at start.
    ServerAccountStore(Preferences& defaults, std::shared_ptr<KeychainBackend> keychain, QObject* parent = nullptr);

    const std::optional<QString>& signedInEmail() const { return m_signedInEmail; }
    bool isBusy() const { return m_isBusy; }
    const std::optional<Instant>& lastSyncAt() const { return m_lastSyncAt; }
    const std::optional<QString>& message() const { return m_message; }
    const std::optional<QString>& lastSyncError() const { return m_lastSyncError; }
    const std::optional<QString>& keychainProblem() const { return m_keychainProblem; }
    const std::optional<ServerCapabilities>& capabilities() const { return m_capabilities; }
    const QString& ledgerID() const { return m_ledgerID; }
    const QString& ledgerName() const { return m_ledgerName; }
    // Signed in, and the server offers shared ledgers (contract 2 or later with "ledgers" true).
    bool supportsLedgers() const;
    // Signed in, and the server's contract is 2 or later.
    bool supportsAccounts() const;
    const std::optional<ServerSession>& session() const { return m_session; }
    Preferences& defaults() const { return m_defaults; }
    // The deletion journal on the same preferences: screens add to it before they delete a record.
    SyncDeletionStore& deletionJournal() { return m_journal; }

    // The published state that the sync run and the server screen set.
    void setBusy(bool busy);
    void setMessage(const std::optional<QString>& message);
    void setLastSyncAt(const std::optional<Instant>& instant);
    void setLastSyncError(const std::optional<QString>& error);

    // Account operations. The asynchronous ones never throw; they leave their outcome in `message`.

    // Saves a new server address; a different one signs out and forgets all sync progress.
    // Throws ServerSyncError while busy, for an address that does not normalise, and when the
    // preferences cannot take it.
    void saveServer(const QString& text);
    // Signs in or registers (`path` ServerPaths::login or ServerPaths::registration) and then syncs `context`.
    QCoro::Task<> authenticate(QString path, QString email, QString password, RecordContext* context);
    // Signs out here even when the server cannot be told.
    QCoro::Task<> logout();
    // Asks the server what it offers; keeps the last answer when it cannot tell.
    QCoro::Task<> refreshCapabilities();
    void setCapabilities(const std::optional<ServerCapabilities>& capabilities);
    // The shared ledgers (see SharedLedgers).
    QCoro::Task<std::optional<std::vector<ServerLedger>>> loadLedgers() { return m_ledgers.load(); }
    QCoro::Task<std::optional<ServerLedger>> joinLedger(QString code) { return m_ledgers.join(std::move(code)); }
    void selectLedger(const std::optional<ServerLedger>& ledger) { m_ledgers.select(ledger); }
    QString ledgerScope(const QString& ledgerID) const { return m_ledgers.scope(ledgerID); }
    // Forgets every pull cursor and push mark of every server, user and ledger.
    void clearSyncState();

    // One sync run of the open ledger store: push, then pull. Never throws; reports in `message`.
    QCoro::Task<> sync(RecordContext* context);
    // Forgets the pull cursor and push mark of the current server, user and ledger, then syncs.
    QCoro::Task<> resetSynchronization(RecordContext* context);

    // The time stamp of a change made on the watch: now, or just after `replaced` (the record's
    // stamp before the change) when that lies ahead of this clock, so the change stays the later
    // write wherever it meets the version it replaced. With a client, a stamp before the last run's
    // start (the clock was set back) widens the next push window to take it.
    static Instant localChangeStamp(ServerAccountStore* client, std::optional<Instant> replaced = std::nullopt);

    // The sync state of the current server, user and ledger scope.
    QString pushKey() const;
    QString cursorKey() const;
    // This installation's identifier, created on first use.
    QString deviceID();
    // Applies one pulled page to the store (see RemoteChanges).
    void apply(std::vector<SyncChange> changes, RecordContext& context);

    // A push body larger than this is split; one change alone that large cannot be sent.
    static constexpr qsizetype maxPushBodyBytes = 1'500'000;
    // The largest payload one change may carry.
    static constexpr qsizetype maxPayloadBytes = 262'144;
    static constexpr qsizetype maxResponseBodyBytes = ServerRequests::maxResponseBodyBytes;
    // The push window reaches this far before the last successful run's start.
    static constexpr std::chrono::seconds pushOverlap{5};

    // The request layer, for the sync run and for calls of their own in tests.
    ServerRequests& requests() { return m_requests; }
    static QString normalizedServer(const QString& text) { return ServerRequests::normalizedServer(text); }
    template <class T, class Body>
    QCoro::Task<T> request(QString path, QString method, Body body, bool authorized, bool retry)
    {
        return m_requests.request<T>(std::move(path), std::move(method), std::move(body), authorized, retry);
    }
    QCoro::Task<> refreshSession() { return m_requests.refreshSession(); }

    // Tests shorten the wait for a silent server.
    void setRequestTimeoutForTesting(std::chrono::milliseconds timeout)
    {
        m_requestTimeout = timeout;
        m_requests.setTimeout(timeout);
    }
    // Tests make the body limit small enough to split lists of a few changes.
    void setPushBodyLimitForTesting(qsizetype bytes) { m_pushBodyLimit = bytes; }

Q_SIGNALS:
    void signedInEmailChanged();
    void isBusyChanged();
    void lastSyncAtChanged();
    void messageChanged();
    void capabilitiesChanged();
    void ledgerIDChanged();
    void ledgerNameChanged();
    void supportsLedgersChanged();
    void supportsAccountsChanged();
    void lastSyncErrorChanged();
    void keychainProblemChanged();

private:
    friend class SyncRun;
    friend class SharedLedgers;

    QString savedServer() const override;
    const std::optional<ServerSession>& currentSession() const override { return m_session; }
    QString selectedLedgerID() const override { return m_ledgerID; }
    void keepRefreshedSession(const ServerSession& session) override;

    void setSession(std::optional<ServerSession> session);
    // Writes the session into the keychain; when that fails, says so in `keychainProblem` and
    // throws the keychain's ServerSyncError.
    void storeSession(const ServerSession& session);
    void setKeychainProblem(const std::optional<QString>& problem);
    void setLedger(const QString& id, const QString& name);
    // Emits the change signals of the derived flags after the session or capabilities changed.
    void updateSupport();

    QVariant signedInEmailValue() const { return m_signedInEmail ? QVariant(*m_signedInEmail) : QVariant(); }
    QVariant lastSyncAtValue() const;
    QVariant messageValue() const { return m_message ? QVariant(*m_message) : QVariant(); }
    QVariant lastSyncErrorValue() const { return m_lastSyncError ? QVariant(*m_lastSyncError) : QVariant(); }
    QVariant keychainProblemValue() const { return m_keychainProblem ? QVariant(*m_keychainProblem) : QVariant(); }
    QVariant capabilitiesValue() const;

    Preferences& m_defaults;
    SyncDeletionStore m_journal{m_defaults};
    KeychainStore m_keychain;
    std::optional<ServerSession> m_session;
    std::optional<QString> m_signedInEmail;
    bool m_isBusy = false;
    std::optional<Instant> m_lastSyncAt;
    std::optional<QString> m_message;
    std::optional<QString> m_lastSyncError;
    std::optional<QString> m_keychainProblem;
    std::optional<ServerCapabilities> m_capabilities;
    QString m_ledgerID;
    QString m_ledgerName;
    bool m_supportsLedgers = false;
    bool m_supportsAccounts = false;
    std::chrono::milliseconds m_requestTimeout{ServerRequests::defaultTimeout};
    ServerRequests m_requests{*this};
    SharedLedgers m_ledgers{*this};
    qsizetype m_pushBodyLimit = maxPushBodyBytes;
};
