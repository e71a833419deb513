/*
 * Backs the sync account screen: it keeps the typed server, email and password, and derives
 * everything else from the current client on demand. followClient() routes the client's signals
 * into stateChanged, the common notification for those derived values. The public actions check
 * whether they may run and then start a coroutine that awaits the client. Signing in and syncing
 * also need an open store, while logging out needs only the client.
 */
#include "App/Settings/ServerAccountModel.h"

#include "App/ScreenKit/PersonalLedger.h"
#include "Platform/Calendar.h"
#include "Platform/DeviceLocale.h"
#include "Platform/Graphemes.h"
#include "Platform/Preferences.h"
#include "Platform/Translations.h"
#include "Shared/ServerSync/Wire/ServerPaths.h"

#include <QCoreApplication>
#include <QDateTime>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

ServerAccountModel::ServerAccountModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::accountStateChanged, this, &ServerAccountModel::followClient);
    // A new environment can bring another store, on which canLogin() and canRegister() depend.
    connect(this, &ScreenModel::environmentChanged, this, &ServerAccountModel::stateChanged);
}

ServerAccountModel::~ServerAccountModel() = default;

// Runs both when the client is replaced and when the current one reports an account change, so old
// connections are dropped first; otherwise they would pile up and stateChanged would fire several
// times for one change.
void ServerAccountModel::followClient()
{
    for (const auto& connection : std::as_const(m_clientConnections))
        disconnect(connection);
    m_clientConnections.clear();
    ServerAccountStore* client = account();
    if (client) {
        for (auto signal : {&ServerAccountStore::signedInEmailChanged, &ServerAccountStore::isBusyChanged,
                            &ServerAccountStore::lastSyncAtChanged, &ServerAccountStore::messageChanged,
                            &ServerAccountStore::ledgerIDChanged, &ServerAccountStore::ledgerNameChanged,
                            &ServerAccountStore::supportsLedgersChanged, &ServerAccountStore::keychainProblemChanged})
            m_clientConnections.append(connect(client, signal, this, &ServerAccountModel::stateChanged));
    }
    // The fields are filled from the first client only. Later account changes also come through
    // here and must not overwrite what the user is typing.
    if (client && !m_started) {
        m_started = true;
        setServer(client->defaults().string(ServerAccountStore::serverKey).value_or(QString()));
        setEmail(client->signedInEmail().value_or(QString()));
    }
    Q_EMIT stateChanged();
}

void ServerAccountModel::setServer(const QString& server)
{
    if (server == m_server)
        return;
    m_server = server;
    // The error belonged to the previous address, so editing the field removes it.
    setServerError(QString());
    Q_EMIT serverChanged();
    Q_EMIT stateChanged();
}

void ServerAccountModel::setServerError(const QString& error)
{
    if (error == m_serverError)
        return;
    m_serverError = error;
    Q_EMIT serverErrorChanged();
}

void ServerAccountModel::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
    Q_EMIT stateChanged();
}

void ServerAccountModel::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
    Q_EMIT stateChanged();
}

QString ServerAccountModel::serverPlaceholder() { return ServerSyncError::exampleServer; }

bool ServerAccountModel::signedIn() const { return account() && account()->session().has_value(); }

QString ServerAccountModel::signedInEmail() const
{
    return account() ? account()->signedInEmail().value_or(QString()) : QString();
}

QString ServerAccountModel::accountTitle() const
{
    return signedIn() ? QCoreApplication::translate("ServerAccountModel", "Аккаунт") : QCoreApplication::translate("ServerAccountModel", "Вход или регистрация");
}

bool ServerAccountModel::busy() const { return account() && account()->isBusy(); }

// signedIn() is false without a client, so it must come first: the dereferences after it rely on
// that. A ledger already chosen keeps the row visible even when the client does not report ledger
// support.
bool ServerAccountModel::showsLedger() const
{
    return signedIn() && (account()->supportsLedgers() || !account()->ledgerID().isEmpty());
}

QString ServerAccountModel::ledgerText() const
{
    // An empty ledger ID stands for the personal ledger, which has a translated title instead of a
    // name from the client.
    if (!account() || account()->ledgerID().isEmpty())
        return Translations::of("PersonalLedger", personalLedgerTitle);
    return account()->ledgerName();
}

QString ServerAccountModel::lastSyncText() const
{
    if (!account() || !account()->lastSyncAt())
        return {};
    return formatLastSync(*account()->lastSyncAt());
}

QString ServerAccountModel::message() const
{
    return account() ? account()->message().value_or(QString()) : QString();
}

QString ServerAccountModel::keychainProblem() const
{
    return account() ? account()->keychainProblem().value_or(QString()) : QString();
}

bool ServerAccountModel::canSaveServer() const { return account() && !busy(); }

// busy() is also false when there is no client, so the client is checked separately.
bool ServerAccountModel::canLogin() const
{
    return account() && store() && !busy() && !m_server.isEmpty() && !m_email.isEmpty() && !m_password.isEmpty();
}

// Registration demands a minimum password length, whereas login accepts any non-empty password.
// The length is counted in graphemes, so a character made of several UTF-16 units counts once.
bool ServerAccountModel::canRegister() const
{
    return account() && store() && !busy() && !m_server.isEmpty() && !m_email.isEmpty()
        && Graphemes::count(m_password) >= minimumPasswordLength;
}

// For example, 12:00 UTC on a device at UTC+3 becomes 15:00 local; the same clock reading is
// relabelled as 15:00 UTC, and a formatter set to GMT prints 15:00. Both the relabelling and the
// GMT zone are needed, or the offset would be applied twice or lost.
QString ServerAccountModel::formatLastSync(Instant instant)
{
    // The local wall-clock time, formatted as if it were GMT: the device zone is Qt's, not ICU's.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(Instants::toMicros(instant) / 1000, Calendar::timeZone());
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale(DeviceLocale::current().toUtf8().constData())));
    // ICU may return no formatter; Qt's short format for the same locale then stands in.
    if (!format)
        return QLocale(DeviceLocale::current()).toString(wall, QLocale::ShortFormat);
    // The formatter takes ownership of the zone, so it is not deleted here.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")));
    icu::UnicodeString text;
    format->format(UDate(wall.toMSecsSinceEpoch()), text);
    // The length is passed because ICU's buffer need not be null-terminated; QString copies the
    // characters before text goes out of scope.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The client decides whether the address is acceptable by throwing or not. On success the field is
// reloaded from the client's defaults, so it shows the value actually stored.
void ServerAccountModel::saveServer()
{
    ServerAccountStore* client = account();
    if (!client)
        return;
    try {
        client->saveServer(m_server);
    } catch (const std::exception& error) {
        // The field keeps what was typed, so it can be corrected; the reason shows under it.
        const QString reason = ServerSyncError::describe(error);
        setServerError(reason);
        client->setMessage(reason);
        return;
    }
    setServer(client->defaults().string(ServerAccountStore::serverKey).value_or(QString()));
    // setServer() returns early when the stored address equals the typed one, so an error from an
    // earlier attempt has to be cleared here.
    setServerError(QString());
    client->setMessage(Translations::of("ServerAccountModel", savedText));
}

void ServerAccountModel::login()
{
    if (canLogin())
        authenticate(false);
}

void ServerAccountModel::registerAccount()
{
    if (canRegister())
        authenticate(true);
}

// With no client busy() is false, so the call goes on to syncNow(), which returns without doing
// anything.
void ServerAccountModel::sync()
{
    if (!busy())
        syncNow(false);
}

void ServerAccountModel::resync()
{
    if (!busy())
        syncNow(true);
}

void ServerAccountModel::logout()
{
    if (!busy())
        logoutNow();
}

// The callers drop the returned task; a QCoro task starts running when called, so the request goes
// out without being awaited. The client and store are checked again because this method
// dereferences both.
QCoro::Task<> ServerAccountModel::authenticate(bool registering)
{
    ServerAccountStore* client = account();
    if (!client || !store())
        co_return;
    co_await client->authenticate(registering ? ServerPaths::registration : ServerPaths::login, m_email, m_password,
                                  &store()->context());
}

// A full run goes through resetSynchronization(), an ordinary one through sync(); both work on the
// open store's context.
QCoro::Task<> ServerAccountModel::syncNow(bool full)
{
    ServerAccountStore* client = account();
    if (!client || !store())
        co_return;
    if (full)
        co_await client->resetSynchronization(&store()->context());
    else
        co_await client->sync(&store()->context());
}

QCoro::Task<> ServerAccountModel::logoutNow()
{
    if (ServerAccountStore* client = account())
        co_await client->logout();
}
