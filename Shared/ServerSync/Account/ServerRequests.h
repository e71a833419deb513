#pragma once

#include "Platform/Http/HttpClient.h"
#include "Shared/ServerSync/Account/ServerSyncError.h"
#include "Shared/ServerSync/Wire/AccountDocuments.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncDocuments.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

// Every call to the saved server: the address check, the bearer token and its refresh, the ledger
// header, the time-out and body cap, and the texts of failed answers. It holds no account state of
// its own; it reads the address, session and selected ledger from its owner and hands a refreshed
// session back to it.
class ServerRequests {
public:
    class Owner {
    public:
        virtual QString savedServer() const = 0;
        virtual const std::optional<ServerSession>& currentSession() const = 0;
        virtual QString selectedLedgerID() const = 0;
        virtual void keepRefreshedSession(const ServerSession& session) = 0;

    protected:
        ~Owner() = default;
    };

    // The ledger and account one sync run was started for; every request of the run names that
    // ledger and goes out only while both are still the selected ones.
    struct RunPin {
        QString ledgerID;
        QString userID;
    };

    static constexpr std::chrono::seconds defaultTimeout{60};
    // An access token this close to its expiry is refreshed before it is used.
    static constexpr std::chrono::seconds refreshMargin{60};
    // No honest answer comes near this: a pulled page is at most 100 changes (the page size both
    // sides use) of at most 256 KiB of payload each, about 26 MB with their other fields; the other
    // answers are a few hundred bytes. A larger body is refused, so a broken or hostile server
    // cannot make the watch hold unbounded data in memory.
    static constexpr qsizetype maxResponseBodyBytes = 32 * 1024 * 1024;

    explicit ServerRequests(Owner& owner) : m_owner(owner) {}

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

    // One push or pull of a sync run.
    QCoro::Task<SyncResponse> syncCall(QByteArray body, RunPin pin);
    // Throws when the ledger or the account changed since the run started.
    void checkPin(const RunPin& pin) const;

    QCoro::Task<> refreshIfNeeded();
    // Exchanges the refresh token for a new session and hands it to the owner. On failure the old one stays.
    QCoro::Task<> refreshSession();

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Ends every call on its way at once (sign-out, another ledger, another server): a run's call
    // then fails as its pin says, any other with the cancelled transport error.
    void abandonAll();

private:
    // The success body of one call; every other outcome throws. With a pin, the call belongs to a
    // sync run: it carries the pinned ledger and is checked against the pin before it is sent.
    QCoro::Task<QByteArray> send(QString path, QString method, std::optional<QByteArray> body, bool authorized, bool retry,
                                 std::optional<RunPin> pin = std::nullopt);
    // Throws the pin's own failure when `error` is the cancel of a run's call.
    void explainAbandoned(const HttpTransportError& error, const std::optional<RunPin>& pin) const;
    static ServerSyncError errorForStatus(const QString& path, int status, const QByteArray& body, const QString& ledgerID);

    Owner& m_owner;
    std::chrono::milliseconds m_timeout{defaultTimeout};
    std::shared_ptr<HttpCancellation> m_inFlight = std::make_shared<HttpCancellation>();
};

template <class T>
QCoro::Task<T> ServerRequests::request(QString path, QString method, std::optional<QByteArray> body, bool authorized,
                                       bool retry)
{
    QByteArray data = co_await send(std::move(path), std::move(method), std::move(body), authorized, retry);
    if constexpr (std::is_same_v<T, EmptyResponse>)
        co_return EmptyResponse{};
    else
        co_return ServerCoding::decode<T>(data);
}

template <class T, WireFields::Document Body>
QCoro::Task<T> ServerRequests::request(QString path, QString method, Body body, bool authorized, bool retry)
{
    std::optional<QByteArray> encoded = ServerCoding::encode(body);
    co_return co_await request<T>(std::move(path), std::move(method), std::move(encoded), authorized, retry);
}
