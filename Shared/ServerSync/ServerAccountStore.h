#pragma once

#include "Platform/Instant.h"
#include "Platform/KeychainBackend.h"
#include "Shared/ServerSync/AccountDocuments.h"
#include "Shared/ServerSync/KeychainStore.h"
#include "Shared/ServerSync/ServerCoding.h"
#include "Shared/ServerSync/ServerSyncError.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

class Preferences;
class RecordContext;

// The watch's sync client: the account state every screen observes, and every exchange with the
// server. Everything runs on the main thread. Inside, failures are exceptions; the public account
// operations catch them and leave their text in `message`.
class ServerAccountStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant signedInEmail READ signedInEmailValue NOTIFY signedInEmailChanged)
    Q_PROPERTY(QString ledgerID READ ledgerID NOTIFY ledgerIDChanged)
    Q_PROPERTY(QString ledgerName READ ledgerName NOTIFY ledgerNameChanged)

public:
    static inline const QString serverKey = QStringLiteral("tallisk.server.url");
    // The keychain account of the stored session; never a preference.
    static inline const QString sessionKey = QStringLiteral("tallisk.server.session");
    static inline const QString ledgerIDKey = QStringLiteral("tallisk.server.ledger.id");
    static inline const QString ledgerNameKey = QStringLiteral("tallisk.server.ledger.name");
    static constexpr std::chrono::seconds requestTimeout{60};
    // An access token this close to its expiry is refreshed before it is used.
    static constexpr std::chrono::seconds refreshMargin{60};

    // The app's client, on the standard preferences and the desktop keychain; created on first use.
    static ServerAccountStore& shared();

    // A client of its own, restored from `defaults` and `keychain` as the shared one is at start.
    ServerAccountStore(Preferences& defaults, std::shared_ptr<KeychainBackend> keychain, QObject* parent = nullptr);

    const std::optional<QString>& signedInEmail() const { return m_signedInEmail; }
    const QString& ledgerID() const { return m_ledgerID; }
    const QString& ledgerName() const { return m_ledgerName; }
    const std::optional<ServerSession>& session() const { return m_session; }
    Preferences& defaults() const { return m_defaults; }

    // The request layer.

    // The address as typed or stored, trimmed of white space and then of slashes. Throws
    // ServerSyncError invalidURL, or insecureURL for plain http to anything but this device.
    static QString normalizedServer(const QString& text);

    // One call to the saved server at `path` (no leading slash). `authorized` refreshes a session
    // close to expiry, sends the bearer token and, with `retry`, answers one 401 with a refresh and
    // one repeat. Throws ServerSyncError, HttpTransportError, or the reader's DecodingError.
    template <class T>
    QCoro::Task<T> request(QString path, QString method, std::optional<QByteArray> body, bool authorized, bool retry);
    // The same with a document as the body; a body that cannot be written fails before sending.
    // Inside a coroutine, pass the body as a named local moved in, never as a braced temporary:
    // g++ 12 destroys such a temporary twice when it is a coroutine argument under co_await.
    template <class T, WireFields::Document Body>
    QCoro::Task<T> request(QString path, QString method, Body body, bool authorized, bool retry);

    QCoro::Task<> refreshIfNeeded();
    // Exchanges the refresh token for a new session and keeps it. On failure the old one stays.
    QCoro::Task<> refreshSession();

    // Tests shorten the wait for a silent server.
    void setRequestTimeoutForTesting(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

Q_SIGNALS:
    void signedInEmailChanged();
    void ledgerIDChanged();
    void ledgerNameChanged();

private:
    // The success body of one call; every other outcome throws.
    QCoro::Task<QByteArray> send(QString path, QString method, std::optional<QByteArray> body, bool authorized, bool retry);
    ServerSyncError errorForStatus(const QString& path, int status, const QByteArray& body) const;

    void setSession(std::optional<ServerSession> session);
    void setLedger(const QString& id, const QString& name);

    QVariant signedInEmailValue() const { return m_signedInEmail ? QVariant(*m_signedInEmail) : QVariant(); }

    Preferences& m_defaults;
    KeychainStore m_keychain;
    std::optional<ServerSession> m_session;
    std::optional<QString> m_signedInEmail;
    QString m_ledgerID;
    QString m_ledgerName;
    std::chrono::milliseconds m_requestTimeout{requestTimeout};
};

template <class T>
QCoro::Task<T> ServerAccountStore::request(QString path, QString method, std::optional<QByteArray> body, bool authorized,
                                           bool retry)
{
    QByteArray data = co_await send(std::move(path), std::move(method), std::move(body), authorized, retry);
    if constexpr (std::is_same_v<T, EmptyResponse>)
        co_return EmptyResponse{};
    else
        co_return ServerCoding::decode<T>(data);
}

template <class T, WireFields::Document Body>
QCoro::Task<T> ServerAccountStore::request(QString path, QString method, Body body, bool authorized, bool retry)
{
    std::optional<QByteArray> encoded = ServerCoding::encode(body);
    co_return co_await request<T>(std::move(path), std::move(method), std::move(encoded), authorized, retry);
}
