/*
 * Answers sign-in, session and shared-ledger requests over HTTP, and decides which ledger a sync
 * request may touch. The constructor opens the port, then loads or seeds the state, and installs
 * the handlers only when both steps worked. signIn and refresh hand out tokens through newSession;
 * ledgers, join and admitSync turn the bearer token back into a user through caller. Users,
 * sessions and ledgers are held in memory here and the changes in m_sync, while save writes all
 * four lists into one JSON file and load reads them back.
 */
#include "tools/DemoSyncServer.h"

#include "Shared/ServerSync/Wire/AccountDocuments.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncDocuments.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUuid>

#include <chrono>
#include <cstdio>

namespace {

// Counted from the moment newSession makes the session. After that caller answers 401, and the
// client has to trade its refresh token for a new pair.
constexpr std::chrono::hours kAccessTokenLifetime{1};

// Makes access tokens, refresh tokens and password salts. 24 bytes from the operating system's
// generator become 48 hex digits, so the result is plain ASCII that fits a JSON string or an HTTP
// header without escaping.
QString randomToken()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

// A body that is not a JSON object gives an empty object. Its fields then read as empty strings,
// which the handlers treat like missing ones, so none of them needs a parse check of its own.
QJsonObject bodyOf(const RecordedRequest& request) { return QJsonDocument::fromJson(request.body).object(); }

// The single answer of caller, whether the token is missing, unknown or expired or its user is
// gone, so a client can react to all of these in one way.
FakeResponse unauthorized() { return FakeResponse::error(401, QStringLiteral("unauthorized"), QStringLiteral("Сессия истекла. Войдите заново.")); }

QJsonArray texts(const QStringList& list)
{
    QJsonArray array;
    for (const QString& text : list)
        array.append(text);
    return array;
}

} // namespace

// The path is made absolute at once, so a later change of the working directory cannot move the
// data file. Each failure returns before the handlers and the stored hook are installed, which
// leaves failure() as the result and the data file as it was.
DemoSyncServer::DemoSyncServer(quint16 port, QString dataFile)
    : m_dataFile(QFileInfo(dataFile).absoluteFilePath()), m_http(port), m_sync(m_http)
{
    if (!m_http.isListening()) {
        m_failure = QStringLiteral("не удаётся слушать 127.0.0.1:%1 (%2); выберите другой порт: --port").arg(port).arg(m_http.errorString());
        return;
    }
    // Only a missing file is seeded. One that exists but does not load stops the start, because
    // seeding would end in save() and replace what is there.
    if (QFileInfo::exists(m_dataFile)) {
        if (!load()) {
            m_failure = QStringLiteral("файл данных %1 не читается; переименуйте его, чтобы начать с чистого листа").arg(m_dataFile);
            return;
        }
    } else {
        seed();
        if (!save()) {
            m_failure = QStringLiteral("не удаётся записать файл данных %1").arg(m_dataFile);
            return;
        }
    }

    // Capabilities and the sync itself are the loopback server's; the rest is this server's.
    m_http.setKeepsRequests(false);
    // The handlers and hooks hold `this`, so the object has to stay at one address for as long as
    // requests can arrive. Login and registration share signIn and differ only in the flag.
    m_http.setHandler(QStringLiteral("/v1/auth/login"), [this](const RecordedRequest& r) { return signIn(r, false); });
    m_http.setHandler(QStringLiteral("/v1/auth/register"), [this](const RecordedRequest& r) { return signIn(r, true); });
    m_http.setHandler(QStringLiteral("/v1/auth/refresh"), [this](const RecordedRequest& r) { return refresh(r); });
    m_http.setHandler(QStringLiteral("/v1/auth/logout"), [this](const RecordedRequest& r) { return logout(r); });
    m_http.setHandler(QStringLiteral("/v1/ledgers"), [this](const RecordedRequest& r) { return ledgers(r); });
    m_http.setHandler(QStringLiteral("/v1/ledgers/join"), [this](const RecordedRequest& r) { return join(r); });
    // An empty result lets the sync go on with the ledger name that admitSync may have rewritten;
    // a response refuses it.
    m_sync.admit = [this](const RecordedRequest& r, QString& ledger) { return admitSync(r, ledger); };
    // Hooked up after load has replayed the saved changes, so reading the file cannot start a
    // rewrite of a half-loaded state.
    m_sync.stored = [this] { save(); };
}

// Fills memory only; the constructor saves afterwards. The demo addresses are already in lower
// case, so they can serve as keys of m_users directly.
void DemoSyncServer::seed()
{
    for (const QString& email : kDemoEmails) {
        User user{QUuid::createUuid().toString(QUuid::WithoutBraces), email, randomToken().toLatin1(), {}};
        // Set in a second step because the hash needs the salt that was drawn in the line before.
        user.passwordHash = hash(user.salt, kDemoPassword);
        m_users.insert(email, user);
    }
    const QString owner = m_users.value(kDemoEmails.front()).id;
    m_ledgers.push_back(Ledger{QUuid::createUuid().toString(QUuid::WithoutBraces), kLedgerName, kInviteCode, owner, {owner}});
}

// Adds to the members as it reads and does not roll back, so after false the state may be half
// filled and must not be served or saved. A list missing from the file counts as empty; broken
// JSON, a root that is not an object or an exception while decoding a change gives false.
bool DemoSyncServer::load()
{
    QFile file(m_dataFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    try {
        for (const QJsonValue& value : root.value(QStringLiteral("users")).toArray()) {
            const QJsonObject o = value.toObject();
            User user{o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("email")).toString(),
                      QByteArray::fromHex(o.value(QStringLiteral("salt")).toString().toLatin1()),
                      QByteArray::fromHex(o.value(QStringLiteral("passwordHash")).toString().toLatin1())};
            // The file holds no keys, so the key is worked out again. It has to match the one
            // signIn builds, which is the trimmed address in lower case.
            m_users.insert(user.email.toLower(), user);
        }
        for (const QJsonValue& value : root.value(QStringLiteral("sessions")).toArray()) {
            const QJsonObject o = value.toObject();
            // JSON numbers are doubles, which hold whole milliseconds exactly up to 2^53, far
            // beyond present dates. Sessions that have already expired are kept too, since their
            // refresh token still works.
            Session session{o.value(QStringLiteral("accessToken")).toString(), o.value(QStringLiteral("refreshToken")).toString(),
                            o.value(QStringLiteral("userId")).toString(),
                            Instants::fromMillis(qint64(o.value(QStringLiteral("expiresAtMs")).toDouble()))};
            m_sessions.insert(session.accessToken, session);
        }
        for (const QJsonValue& value : root.value(QStringLiteral("ledgers")).toArray()) {
            const QJsonObject o = value.toObject();
            QStringList members;
            for (const QJsonValue& member : o.value(QStringLiteral("members")).toArray())
                members << member.toString();
            m_ledgers.push_back(Ledger{o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("name")).toString(),
                                       o.value(QStringLiteral("inviteCode")).toString(), o.value(QStringLiteral("ownerId")).toString(),
                                       members});
        }
        for (const QJsonValue& value : root.value(QStringLiteral("changes")).toArray()) {
            const QJsonObject o = value.toObject();
            // Replayed in the order of the file, which is the order in which everything() listed
            // the changes when they were saved.
            m_sync.restore(o.value(QStringLiteral("ledger")).toString(),
                           ServerCoding::decode<SyncChange>(o.value(QStringLiteral("change")).toString().toUtf8()));
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Writes everything on each call, so callers need not say what changed. A new field of User,
// Session or Ledger has to be added both here and in load, or it is lost at the next start.
bool DemoSyncServer::save()
{
    QJsonArray users;
    for (const User& user : std::as_const(m_users))
        users.append(QJsonObject{{QStringLiteral("id"), user.id},
                                 {QStringLiteral("email"), user.email},
                                 {QStringLiteral("salt"), QString::fromLatin1(user.salt.toHex())},
                                 {QStringLiteral("passwordHash"), QString::fromLatin1(user.passwordHash.toHex())}});
    QJsonArray sessions;
    for (const Session& session : std::as_const(m_sessions))
        sessions.append(QJsonObject{{QStringLiteral("accessToken"), session.accessToken},
                                    {QStringLiteral("refreshToken"), session.refreshToken},
                                    {QStringLiteral("userId"), session.userID},
                                    {QStringLiteral("expiresAtMs"), double(Instants::toMicros(session.expiresAt) / 1000)}});
    QJsonArray ledgers;
    for (const Ledger& ledger : m_ledgers)
        ledgers.append(QJsonObject{{QStringLiteral("id"), ledger.id},
                                   {QStringLiteral("name"), ledger.name},
                                   {QStringLiteral("inviteCode"), ledger.inviteCode},
                                   {QStringLiteral("ownerId"), ledger.ownerID},
                                   {QStringLiteral("members"), texts(ledger.memberIDs)}});
    QJsonArray changes;
    // Each change in its wire form, so that it comes back byte for byte.
    for (const auto& [ledger, change] : m_sync.everything())
        changes.append(QJsonObject{{QStringLiteral("ledger"), ledger},
                                   {QStringLiteral("change"), QString::fromUtf8(ServerCoding::encode(change))}});
    const QJsonObject root{{QStringLiteral("users"), users},
                           {QStringLiteral("sessions"), sessions},
                           {QStringLiteral("ledgers"), ledgers},
                           {QStringLiteral("changes"), changes}};

    // QSaveFile does not create missing directories, so a data file in a new folder needs this
    // first.
    QDir().mkpath(QFileInfo(m_dataFile).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a crash or a full
    // disk midway leaves the previous data file whole.
    QSaveFile file(m_dataFile);
    if (file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0 && file.commit())
        return true;
    // A running server keeps serving from memory and says so; the next change tries again.
    std::fprintf(stderr, "tallisk-demo-server: не удалось записать файл данных %s: %s\n", qPrintable(m_dataFile), qPrintable(file.errorString()));
    return false;
}

// The salt goes in front of the UTF-8 password. Changing the order, the encoding or the algorithm
// makes the hashes in existing data files useless, as they can only be compared and not converted.
QByteArray DemoSyncServer::hash(const QByteArray& salt, const QString& password)
{
    return QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256);
}

// Adds a session next to those the user already has, so several devices can be signed in at once.
// The save here also writes what the caller changed just before: the user that signIn registered
// or the old session that refresh removed.
FakeResponse DemoSyncServer::newSession(const User& user)
{
    Session session{randomToken(), randomToken(), user.id, Clock::now() + kAccessTokenLifetime};
    m_sessions.insert(session.accessToken, session);
    save();
    return FakeResponse::json(200, ServerCoding::encode(ServerSession{session.accessToken, session.refreshToken, session.expiresAt,
                                                                      ServerUser{user.id, user.email}}));
}

// Returns 400 for a missing field, 409 for a taken address and 401 for a wrong login; otherwise a
// new session.
FakeResponse DemoSyncServer::signIn(const RecordedRequest& request, bool registering)
{
    const QJsonObject body = bodyOf(request);
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty() || password.isEmpty())
        return FakeResponse::error(400, QStringLiteral("invalid_request"), QStringLiteral("Нужны e-mail и пароль."));
    const QString key = email.trimmed().toLower();
    if (registering) {
        if (m_users.contains(key))
            return FakeResponse::error(409, QStringLiteral("email_taken"), QStringLiteral("Этот e-mail уже зарегистрирован."));
        if (password.size() < 8)
            return FakeResponse::error(400, QStringLiteral("weak_password"), QStringLiteral("Пароль должен быть не короче 8 символов."));
        User user{QUuid::createUuid().toString(QUuid::WithoutBraces), email.trimmed(), randomToken().toLatin1(), {}};
        user.passwordHash = hash(user.salt, password);
        m_users.insert(key, user);
        return newSession(user);
    }
    const auto user = m_users.constFind(key);
    // An unknown address and a wrong password get the same answer, so the reply does not tell
    // which of the two was wrong. The cend test has to come first, as the iterator cannot be read
    // without a match.
    if (user == m_users.cend() || hash(user->salt, password) != user->passwordHash)
        return FakeResponse::error(401, QStringLiteral("invalid_credentials"), QStringLiteral("Неверный e-mail или пароль."));
    return newSession(*user);
}

// Trades a refresh token for a new session. The old one is removed first, so each refresh token
// works once and its access token ends with it. The expiry time is not looked at, because it
// limits the access token only.
FakeResponse DemoSyncServer::refresh(const RecordedRequest& request)
{
    const QString token = bodyOf(request).value(QStringLiteral("refreshToken")).toString();
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (token.isEmpty() || it->refreshToken != token)
            continue;
        // Copied before the erase, which destroys the session that `it` points to.
        const QString userID = it->userID;
        m_sessions.erase(it);
        for (const User& user : std::as_const(m_users))
            if (user.id == userID)
                return newSession(user);
        break;
    }
    return FakeResponse::error(401, QStringLiteral("invalid_token"), QStringLiteral("Сессия истекла. Войдите заново."));
}

// Answers 204 whether or not the token was known, so a client can repeat a logout. The file is
// rewritten only when a session was removed.
FakeResponse DemoSyncServer::logout(const RecordedRequest& request)
{
    const QString token = bodyOf(request).value(QStringLiteral("refreshToken")).toString();
    bool removed = false;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (!token.isEmpty() && it->refreshToken == token) {
            // erase returns the next element, so the loop must not step forward in this branch as
            // well.
            it = m_sessions.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        save();
    FakeResponse response;
    response.status = 204;
    return response;
}

// The returned pointer leads into m_users and holds only until that table changes, so a handler
// must not add users while using it. `refusal` is filled only when the result is null.
const DemoSyncServer::User* DemoSyncServer::caller(const RecordedRequest& request, FakeResponse& refusal) const
{
    const QByteArray authorization = request.header("authorization").value_or(QByteArray());
    // 7 is the length of "Bearer ". The lookup may run on a header without that prefix, since the
    // condition below tests the prefix before it accepts the session.
    const auto session = m_sessions.constFind(QString::fromLatin1(authorization.mid(7)));
    if (!authorization.startsWith("Bearer ") || session == m_sessions.cend() || session->expiresAt <= Clock::now()) {
        refusal = unauthorized();
        return nullptr;
    }
    for (const User& user : m_users)
        if (user.id == session->userID)
            return &user;
    refusal = unauthorized();
    return nullptr;
}

// The role is worked out for the user who asks: "owner" when the ids match, otherwise "member". It
// is not stored.
FakeResponse DemoSyncServer::ledgerDocument(const Ledger& ledger, const User& user) const
{
    return FakeResponse::json(200, ServerCoding::encode(ServerLedger{
                                       ledger.id, ledger.name, ledger.ownerID == user.id ? QStringLiteral("owner") : QStringLiteral("member")}));
}

FakeResponse DemoSyncServer::ledgers(const RecordedRequest& request)
{
    FakeResponse refusal;
    const User* user = caller(request, refusal);
    if (!user)
        return refusal;
    LedgerList list;
    for (const Ledger& ledger : m_ledgers)
        if (ledger.memberIDs.contains(user->id))
            list.ledgers.push_back(ServerLedger{ledger.id, ledger.name,
                                                ledger.ownerID == user->id ? QStringLiteral("owner") : QStringLiteral("member")});
    return FakeResponse::json(200, ServerCoding::encode(list));
}

// Joining twice gives the same answer as joining once: a member is not added again and nothing is
// written.
FakeResponse DemoSyncServer::join(const RecordedRequest& request)
{
    FakeResponse refusal;
    const User* user = caller(request, refusal);
    if (!user)
        return refusal;
    const QString code = bodyOf(request).value(QStringLiteral("code")).toString().trimmed();
    // A non-const reference, so that the new member lands in the stored ledger and not in a copy.
    // An empty code matches no ledger, even one whose own code is empty.
    for (Ledger& ledger : m_ledgers) {
        if (code.isEmpty() || ledger.inviteCode.compare(code, Qt::CaseInsensitive) != 0)
            continue;
        if (!ledger.memberIDs.contains(user->id)) {
            ledger.memberIDs << user->id;
            save();
        }
        return ledgerDocument(ledger, *user);
    }
    return FakeResponse::error(400, QStringLiteral("invalid_code"), QStringLiteral("Invalid invite code"));
}

// Settles both whether the caller may sync and under which name the changes are kept. A request
// without a ledger gets one of the user's own, "personal:" and the user id, so it cannot mix with
// another user's.
std::optional<FakeResponse> DemoSyncServer::admitSync(const RecordedRequest& request, QString& ledger)
{
    FakeResponse refusal;
    const User* user = caller(request, refusal);
    if (!user)
        return refusal;
    if (ledger.isEmpty()) {
        ledger = QStringLiteral("personal:") + user->id;
        return std::nullopt;
    }
    for (const Ledger& shared : m_ledgers) {
        if (shared.id.compare(ledger, Qt::CaseInsensitive) != 0)
            continue;
        if (!shared.memberIDs.contains(user->id))
            return FakeResponse::error(403, QStringLiteral("forbidden"), QStringLiteral("Not a member of this ledger"));
        // Replaces the client's spelling with the stored one. Ids are compared without case, and
        // without this step "AB12" and "ab12" could be kept as two ledgers.
        ledger = shared.id;
        return std::nullopt;
    }
    return FakeResponse::error(404, QStringLiteral("not_found"), QStringLiteral("No such ledger"));
}
