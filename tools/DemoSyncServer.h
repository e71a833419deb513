#pragma once

#include "Platform/Instant.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/FakeTalliskServer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A Tallisk server to try the app against on one machine: the loopback sync server of the tests
// with users, sessions and shared budgets around it, its whole state kept in one JSON file that is
// rewritten after every change, so a restart carries on where it stopped.
//
// A fresh file starts with two users (kDemoEmails, password kDemoPassword) and one shared budget
// that the first one owns and the second can join with kInviteCode. Passwords are kept as salted
// SHA-256: enough for a demo on 127.0.0.1, not for a real server.
class DemoSyncServer {
public:
    static inline const QStringList kDemoEmails{QStringLiteral("anna@example.com"), QStringLiteral("boris@example.com")};
    static inline const QString kDemoPassword = QStringLiteral("tallisk-demo");
    static inline const QString kLedgerName = QStringLiteral("Семейный бюджет");
    static inline const QString kInviteCode = QStringLiteral("SEMYA-2024");

    // Listens on 127.0.0.1:`port` (0: any free port) and reads `dataFile`, or seeds it when missing.
    // A file that cannot be read is never overwritten: the server then does not start.
    DemoSyncServer(quint16 port, QString dataFile);

    // Empty when the server runs; otherwise why it does not.
    const QString& failure() const { return m_failure; }
    QString address() const { return m_http.address(); }

private:
    struct User {
        QString id;
        QString email;
        QByteArray salt;
        QByteArray passwordHash;
    };
    struct Session {
        QString accessToken;
        QString refreshToken;
        QString userID;
        Instant expiresAt{};
    };
    struct Ledger {
        QString id;
        QString name;
        QString inviteCode;
        QString ownerID;
        QStringList memberIDs;
    };

    void seed();
    bool load();
    // Writes the whole state; false (and a line on standard error) when the file cannot be written.
    bool save();

    FakeResponse signIn(const RecordedRequest& request, bool registering);
    FakeResponse refresh(const RecordedRequest& request);
    FakeResponse logout(const RecordedRequest& request);
    FakeResponse ledgers(const RecordedRequest& request);
    FakeResponse join(const RecordedRequest& request);
    std::optional<FakeResponse> admitSync(const RecordedRequest& request, QString& ledger);

    // The signed-in user a request's bearer token names, or the 401 to answer.
    const User* caller(const RecordedRequest& request, FakeResponse& refusal) const;
    FakeResponse newSession(const User& user);
    FakeResponse ledgerDocument(const Ledger& ledger, const User& user) const;
    static QByteArray hash(const QByteArray& salt, const QString& password);

    QString m_dataFile;
    QString m_failure;
    FakeTalliskServer m_http;
    FakeSyncServer m_sync;
    QHash<QString, User> m_users;          // by e-mail in lower case
    QHash<QString, Session> m_sessions;    // by access token
    std::vector<Ledger> m_ledgers;
};
