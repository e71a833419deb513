/*
 * Holds the sync client's account state, restores it from the preferences and the keychain, and
 * runs sign-in, sign-out, the capability probe and sync on top of it. Later changes pass through
 * setters that signal only when a value differs; a new session or new capabilities also update the
 * two support flags. The busy flag keeps sign-in, a change of server and sync runs from
 * overlapping, so whoever sets it must clear it before awaiting sync. Sync progress is kept under
 * keys built from server, user and ledger scope.
 */
#include "Shared/ServerSync/Account/ServerAccountStore.h"

#include "Platform/Http/HttpClient.h"
#include "Platform/KeychainLogging.h"
#include "Platform/Preferences.h"
#include "Platform/RecordStore/RecordContext.h"
#include "Platform/RecordStore/StoreLogging.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Run/RemoteChanges.h"
#include "Shared/ServerSync/Run/SyncRun.h"
#include "Shared/ServerSync/SyncLogging.h"
#include "Shared/ServerSync/Wire/ServerPaths.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

namespace {

// Used by both refusals in saveServer: the check made beforehand and the write itself.
QString addressNotSavedText()
{
    return QCoreApplication::translate("ServerAccountStore", "Адрес не сохранён: не удалось записать настройки.");
}

// These follow the keychain's reason (KeychainStore::describe) in `keychainProblem`.
QString sessionNotReadText() { return QCoreApplication::translate("ServerAccountStore", "Сохранённый вход недоступен."); }
QString sessionNotKeptText() { return QCoreApplication::translate("ServerAccountStore", "Вход действует до перезапуска приложения."); }

} // namespace

ServerAccountStore& ServerAccountStore::shared()
{
    // Lives until the process ends, like the app's stores.
    static ServerAccountStore* store = new ServerAccountStore(Preferences::standard(), KeychainBackend::system());
    return *store;
}

ServerAccountStore::ServerAccountStore(Preferences& defaults, std::shared_ptr<KeychainBackend> keychain, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_keychain(std::move(keychain))
{
    // Assigned directly rather than through setLedger: there are no requests to abandon and no
    // listeners yet.
    m_ledgerID = m_defaults.string(ledgerIDKey).value_or(QString());
    m_ledgerName = m_defaults.string(ledgerNameKey).value_or(QString());

    // A missing result can mean two things, and lastFailure tells them apart: a failed read is
    // explained to the user, while a keychain without the item is an ordinary signed-out start.
    if (const std::optional<QByteArray> stored = m_keychain.read(sessionKey)) {
        try {
            setSession(ServerCoding::decode<ServerSession>(*stored));
        } catch (const std::exception& error) {
            // An unreadable item is left where it is; the user is simply signed out.
            qCWarning(keychainLog) << "The stored session could not be read, so nobody is signed in:" << error.what();
        }
    } else if (const std::optional<KeychainFailure> failure = m_keychain.lastFailure()) {
        // Signed out, and the server screen says why: the keychain may well hold a session.
        qCWarning(keychainLog) << "The keychain could not be read at start, so nobody is signed in";
        m_keychainProblem = KeychainStore::describe(*failure) + u' ' + sessionNotReadText();
    }

    m_lastSyncAt = m_defaults.instant(lastSyncKey);

    if (const std::optional<QByteArray> stored = m_defaults.bytes(capabilitiesKey)) {
        try {
            m_capabilities = ServerCoding::decode<ServerCapabilities>(*stored);
        } catch (const std::exception& error) {
            qCWarning(syncLog) << "The stored server capabilities could not be read:" << error.what();
        }
    }
    // setSession ran before the capabilities were loaded, so the flags are worked out here, once
    // both inputs are in place.
    m_supportsLedgers = supportsLedgers();
    m_supportsAccounts = supportsAccounts();
}

// Read from the preferences on each call, so the request layer sees a new address as soon as
// saveServer has written it.
QString ServerAccountStore::savedServer() const
{
    return m_defaults.string(serverKey).value_or(QString());
}

// The session in memory is replaced before the keychain is tried. A refused write still throws,
// but the refreshed session stays in use for this run.
void ServerAccountStore::keepRefreshedSession(const ServerSession& session)
{
    setSession(session);
    storeSession(session);
}

void ServerAccountStore::storeSession(const ServerSession& session)
{
    const QByteArray encoded = ServerCoding::encode(session);
    try {
        m_keychain.write(encoded, sessionKey);
    } catch (const ServerSyncError&) {
        // A failure the backend gives no reason for is described as refused.
        const KeychainFailure failure = m_keychain.lastFailure().value_or(KeychainFailure::refused);
        setKeychainProblem(KeychainStore::describe(failure) + u' ' + sessionNotKeptText());
        throw;
    }
    // A successful write also clears a problem left over from the start or from an earlier write.
    setKeychainProblem(std::nullopt);
}

void ServerAccountStore::setKeychainProblem(const std::optional<QString>& problem)
{
    if (problem == m_keychainProblem)
        return;
    m_keychainProblem = problem;
    Q_EMIT keychainProblemChanged();
}

// `ledgers` is optional and is compared with true, so a server that does not mention it counts as
// not offering them. Contract 2 with true passes; contract 1 fails whatever `ledgers` says.
bool ServerAccountStore::supportsLedgers() const
{
    return m_session && m_capabilities && m_capabilities->contract > 1 && m_capabilities->ledgers == true;
}

// Capabilities outlive a sign-out, so the session is checked as well: a contract 2 server still
// gives false when nobody is signed in.
bool ServerAccountStore::supportsAccounts() const
{
    return m_session && m_capabilities && m_capabilities->contract >= 2;
}

// The early return on an equal value spares listeners a needless update; the setters below do the
// same.
void ServerAccountStore::setBusy(bool busy)
{
    if (busy == m_isBusy)
        return;
    m_isBusy = busy;
    Q_EMIT isBusyChanged();
}

void ServerAccountStore::setMessage(const std::optional<QString>& message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void ServerAccountStore::setLastSyncAt(const std::optional<Instant>& instant)
{
    if (instant == m_lastSyncAt)
        return;
    m_lastSyncAt = instant;
    Q_EMIT lastSyncAtChanged();
}

void ServerAccountStore::setLastSyncError(const std::optional<QString>& error)
{
    if (error == m_lastSyncError)
        return;
    m_lastSyncError = error;
    Q_EMIT lastSyncErrorChanged();
}

// Changes memory only; callers write or remove the keychain item themselves. A new session with
// the same email, as after a refresh, keeps the last sync error and does not signal
// signedInEmailChanged.
void ServerAccountStore::setSession(std::optional<ServerSession> session)
{
    // What was said about keeping a session ends with it.
    if (m_session && !session)
        setKeychainProblem(std::nullopt);
    m_session = std::move(session);
    std::optional<QString> email = m_session ? std::optional<QString>(m_session->user.email) : std::nullopt;
    if (email != m_signedInEmail) {
        m_signedInEmail = std::move(email);
        // Another account's failure says nothing about this one.
        setLastSyncError(std::nullopt);
        Q_EMIT signedInEmailChanged();
    }
    updateSupport();
}

// Updates the state in memory and signals it, without writing preferences. Only a different id
// drops the requests under way; a renamed ledger keeps them.
void ServerAccountStore::setLedger(const QString& id, const QString& name)
{
    if (id != m_ledgerID) {
        // What was on its way belongs to the other ledger.
        m_requests.abandonAll();
        m_ledgerID = id;
        setLastSyncError(std::nullopt);
        Q_EMIT ledgerIDChanged();
    }
    if (name != m_ledgerName) {
        m_ledgerName = name;
        Q_EMIT ledgerNameChanged();
    }
}

// The members hold the values last announced. As they are booleans, a difference means the new
// value is the opposite one. Signing in to a contract 2 server without ledgers, for example,
// signals supportsAccounts alone.
void ServerAccountStore::updateSupport()
{
    if (supportsLedgers() != m_supportsLedgers) {
        m_supportsLedgers = !m_supportsLedgers;
        Q_EMIT supportsLedgersChanged();
    }
    if (supportsAccounts() != m_supportsAccounts) {
        m_supportsAccounts = !m_supportsAccounts;
        Q_EMIT supportsAccountsChanged();
    }
}

QVariant ServerAccountStore::lastSyncAtValue() const
{
    if (!m_lastSyncAt)
        return {};
    // QDateTime counts milliseconds, so the rest is cut off: 1234567 microseconds become 1234 ms.
    return QDateTime::fromMSecsSinceEpoch(Instants::toMicros(*m_lastSyncAt) / 1000, Qt::UTC);
}

QVariant ServerAccountStore::capabilitiesValue() const
{
    if (!m_capabilities)
        return {};
    QVariantMap map{{QStringLiteral("contract"), m_capabilities->contract}};
    // The key is left out when the server did not say, so QML can tell "not stated" from false.
    if (m_capabilities->ledgers)
        map.insert(QStringLiteral("ledgers"), *m_capabilities->ledgers);
    return map;
}

// Normalising comes first and may throw, which leaves the session and the saved address untouched.
// Entering the current address in another spelling that normalises to the same text changes
// nothing and keeps the user signed in.
void ServerAccountStore::saveServer(const QString& text)
{
    if (m_isBusy)
        throw ServerSyncError::response(QCoreApplication::translate("ServerAccountStore", "Дождитесь завершения текущей синхронизации."));
    const QString address = normalizedServer(text);
    if (address == m_defaults.string(serverKey).value_or(QString()))
        return;
    // An address that would be gone at the next start is not taken: nothing changes.
    if (!m_defaults.isWritable())
        throw ServerSyncError::response(addressNotSavedText());

    // The old server's requests and session go before the new address is written, so the old
    // credentials are never paired with the new server. Progress, capabilities and the ledger are
    // cleared only once the address is stored.
    m_requests.abandonAll();
    setSession(std::nullopt);
    m_keychain.remove(sessionKey);
    if (!m_defaults.setString(serverKey, address)) {
        qCWarning(storeLog) << "The server address could not be written to the preferences";
        throw ServerSyncError::response(addressNotSavedText());
    }
    clearSyncState();
    setCapabilities(std::nullopt);
    selectLedger(std::nullopt);
}

// Goes by prefix because the keys of other servers, users and ledgers cannot be rebuilt from the
// current state.
void ServerAccountStore::clearSyncState()
{
    for (const QString& key : m_defaults.keys()) {
        if (key.startsWith(cursorKeyPrefix) || key.startsWith(pushKeyPrefix))
            m_defaults.remove(key);
    }
}

// The texts are taken by value because the coroutine may be suspended after the caller's own
// strings are gone. `context` is a plain pointer and must outlive the sync that follows.
QCoro::Task<> ServerAccountStore::authenticate(QString path, QString email, QString password, RecordContext* context)
{
    if (m_isBusy)
        co_return;
    setBusy(true);
    setMessage(std::nullopt);

    std::optional<QString> failure;
    try {
        CredentialsBody credentials{std::move(email), std::move(password)};
        ServerSession session = co_await request<ServerSession>(std::move(path), QStringLiteral("POST"),
                                                                std::move(credentials), false, true);
        setSession(session);
        // A keychain that refuses the item leaves the session in memory for this run.
        storeSession(session);
    } catch (...) {
        // A refused keychain write arrives here too: the session stays in memory, but its error
        // becomes the message and no sync is started.
        failure = ServerSyncError::describeCurrent();
    }
    if (failure) {
        setMessage(failure);
        setBusy(false);
        co_return;
    }

    setMessage(QCoreApplication::translate("ServerAccountStore", "Вход выполнен. Запускаю синхронизацию…"));
    // Cleared first because sync returns at once while the flag is set.
    setBusy(false);
    co_await sync(context);
    setBusy(false);
}

QCoro::Task<> ServerAccountStore::logout()
{
    // Done before the sign-out request is made, which would otherwise be abandoned with the rest.
    m_requests.abandonAll();
    if (m_session) {
        RefreshTokenBody body{m_session->refreshToken};
        try {
            co_await request<EmptyResponse>(ServerPaths::logout, QStringLiteral("POST"), std::move(body), false,
                                            true);
        } catch (...) {
            // The server not hearing of it does not keep anyone signed in here.
            qCInfo(syncLog) << "The server was not told of the sign-out:" << ServerSyncError::describeCurrent();
        }
    }
    setSession(std::nullopt);
    m_keychain.remove(sessionKey);
    selectLedger(std::nullopt);
    setMessage(QCoreApplication::translate("ServerAccountStore", "Вы вышли из аккаунта."));
}

QCoro::Task<> ServerAccountStore::refreshCapabilities()
{
    QString address;
    try {
        address = normalizedServer(m_defaults.string(serverKey).value_or(QString()));
    } catch (const ServerSyncError&) {
        qCDebug(syncLog) << "No usable server address to ask for capabilities";
        co_return;
    }

    // Straight to the network: no credential, no ledger, none of the request layer's error texts.
    HttpRequest probe;
    probe.url = QUrl(address + u'/' + ServerPaths::capabilities);
    // The probe bypasses the request layer but keeps to the same time and size limits.
    probe.timeout = m_requestTimeout;
    probe.maxBodyBytes = maxResponseBodyBytes;
    std::optional<HttpResponse> response;
    try {
        response = co_await HttpClient::send(std::move(probe));
    } catch (const std::exception& error) {
        qCInfo(syncLog) << "The capability probe failed; the last answer stays:" << error.what();
        co_return;
    }
    if (!response->status || response->bodyTooLarge) {
        qCInfo(syncLog) << "The capability probe got no usable answer; the last one stays";
        co_return;
    }
    // A 404 sets contract 1 without ledgers, and a readable 2xx body sets what the server says. A
    // 500 matches neither branch, so the last answer stays.
    const int status = *response->status;
    if (status == 404) {
        // A server from before capabilities were published.
        setCapabilities(ServerCapabilities{1, false});
    } else if (status >= 200 && status <= 299) {
        try {
            setCapabilities(ServerCoding::decode<ServerCapabilities>(response->body));
        } catch (const DecodingError& error) {
            qCInfo(syncLog) << "The capability answer could not be read; the last one stays:" << error.what();
        }
    }
}

// An equal answer emits nothing, yet it is written to the preferences again.
void ServerAccountStore::setCapabilities(const std::optional<ServerCapabilities>& capabilities)
{
    if (capabilities != m_capabilities) {
        m_capabilities = capabilities;
        Q_EMIT capabilitiesChanged();
        updateSupport();
    }
    // Stays false for absent capabilities, a failed encoding and a refused write alike. The old
    // preference is then removed, so the next start does not restore an answer that no longer
    // holds.
    bool stored = false;
    if (m_capabilities) {
        try {
            stored = m_defaults.setBytes(capabilitiesKey, ServerCoding::encode(*m_capabilities));
        } catch (const EncodingError& error) {
            qCWarning(syncLog) << "The server capabilities could not be written:" << error.what();
        }
    }
    if (!stored && !m_defaults.remove(capabilitiesKey))
        qCWarning(storeLog) << "Stale server capabilities could not be removed from the preferences";
}

namespace {

const QString kDeviceIDKey = QStringLiteral("tallisk.server.deviceID");

} // namespace

// The sync run's entry points and the sync state; the run itself is SyncRun.

Instant ServerAccountStore::localChangeStamp(ServerAccountStore* client, std::optional<Instant> replaced)
{
    Instant stamp = Clock::now();
    // With the clock at 10:00:00.000 and a replaced stamp of 10:00:05.000, the change is stamped
    // 10:00:05.001.
    if (replaced && *replaced > stamp)
        stamp = *replaced + std::chrono::milliseconds(1);
    if (client) {
        const QString key = client->pushKey();
        const std::optional<Instant> mark = client->m_defaults.instant(key);
        // A push mark of 10:00 and a stamp of 09:50 move the mark back to 09:50; a stamp at or
        // after the mark leaves it alone.
        if (mark && stamp < *mark && !client->m_defaults.setInstant(key, stamp))
            qCWarning(syncLog) << "The push window could not be widened for a change stamped before the last sync";
    }
    return stamp;
}

// Server S, user 7 and scope L give the prefix followed by "S.7.ledger.L"; in the personal space
// the key ends after the user. The scope is read from the preferences, not taken from m_ledgerID.
QString ServerAccountStore::pushKey() const
{
    return pushKeyPrefix + m_defaults.string(serverKey).value_or(QString()) + QLatin1Char('.') +
           (m_session ? m_session->user.id : QStringLiteral("anonymous")) + LedgerSelection::keySuffix(m_defaults);
}

// Has the same parts as pushKey behind another prefix, so the two keys name the progress of the
// same server, user and ledger.
QString ServerAccountStore::cursorKey() const
{
    return cursorKeyPrefix + m_defaults.string(serverKey).value_or(QString()) + QLatin1Char('.') +
           (m_session ? m_session->user.id : QStringLiteral("anonymous")) + LedgerSelection::keySuffix(m_defaults);
}

// The key matches neither sync state prefix, so the identifier survives clearSyncState and with it
// a change of server.
QString ServerAccountStore::deviceID()
{
    if (const std::optional<QString> stored = m_defaults.string(kDeviceIDKey))
        return *stored;
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_defaults.setString(kDeviceIDKey, created);
    return created;
}

// Uses up the page and passes on the same journal in which screens record their deletions.
void ServerAccountStore::apply(std::vector<SyncChange> changes, RecordContext& context)
{
    RemoteChanges::apply(std::move(changes), context, m_journal);
}

QCoro::Task<> ServerAccountStore::sync(RecordContext* context)
{
    // Returns without touching `message`, so a call that cannot start leaves the last outcome on
    // screen.
    if (!m_session || m_isBusy || !context)
        co_return;
    setBusy(true);
    setMessage(std::nullopt);
    try {
        // Inside the try, so that a failed save is reported like a failed run.
        context->save();
        // Awaited before the ledger check so that the check sees the newest answer; if the probe
        // fails, the last known capabilities decide.
        co_await refreshCapabilities();
        if (!m_ledgerID.isEmpty() && !supportsLedgers())
            throw ServerSyncError::response(QCoreApplication::translate("ServerAccountStore", "Сервер не поддерживает общие бюджеты. Выберите личное пространство."));
        // Checked again because a sign-out may have happened while the probe was awaited.
        if (!m_session)
            throw ServerSyncError::notSignedIn();

        SyncRun run(*this, *context);
        co_await run.run();

        // Reached only when the run did not throw, so a failed run leaves the time of the last
        // successful one in place.
        const Instant finished = Clock::now();
        setLastSyncAt(finished);
        m_defaults.setInstant(lastSyncKey, finished);
        setLastSyncError(std::nullopt);
        setMessage(QCoreApplication::translate("ServerAccountStore", "Синхронизация завершена."));
        setBusy(false);
    } catch (const std::exception& error) {
        const QString text = ServerSyncError::describe(error);
        setLastSyncError(text);
        setMessage(text);
        setBusy(false);
    }
}

// Returns while busy, so the marks are not removed in the middle of a run. Unlike clearSyncState,
// it leaves the progress of other servers, users and ledgers alone.
QCoro::Task<> ServerAccountStore::resetSynchronization(RecordContext* context)
{
    if (m_isBusy)
        co_return;
    m_defaults.remove(cursorKey());
    m_defaults.remove(pushKey());
    setMessage(QCoreApplication::translate("ServerAccountStore", "Запущена полная пересинхронизация…"));
    co_await sync(context);
}

