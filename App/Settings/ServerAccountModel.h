#pragma once

#include "App/ScreenKit/ScreenModel.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The server account: the server's address, signing in or registering, the working ledger, syncing
// and signing out. Every action is one call on the sync client, whose published state this follows;
// the screen adds its three fields and when its buttons can be pressed.
class ServerAccountModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The fields take their start values once, when the client is first known, and keep what is typed.
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY serverChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString serverPlaceholder READ serverPlaceholder CONSTANT)
    // Why the typed address could not be saved, shown under the field; empty once it is edited or saved.
    Q_PROPERTY(QString serverError READ serverError NOTIFY serverErrorChanged)

    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    // Empty while nobody is signed in.
    Q_PROPERTY(QString signedInEmail READ signedInEmail NOTIFY stateChanged)
    Q_PROPERTY(QString accountTitle READ accountTitle NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool showsLedger READ showsLedger NOTIFY stateChanged)
    Q_PROPERTY(QString ledgerText READ ledgerText NOTIFY stateChanged)
    // Empty before the first successful sync.
    Q_PROPERTY(QString lastSyncText READ lastSyncText NOTIFY stateChanged)
    // Empty while the client has nothing to say.
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    // Why the session is not kept in the keychain (see the client's keychainProblem); empty while it is.
    Q_PROPERTY(QString keychainProblem READ keychainProblem NOTIFY stateChanged)
    Q_PROPERTY(bool canSaveServer READ canSaveServer NOTIFY stateChanged)
    Q_PROPERTY(bool canLogin READ canLogin NOTIFY stateChanged)
    Q_PROPERTY(bool canRegister READ canRegister NOTIFY stateChanged)

public:
    static constexpr int minimumPasswordLength = 8;
    static inline const QString savedText = QStringLiteral(QT_TRANSLATE_NOOP("ServerAccountModel", "Адрес сохранён. Войдите заново."));

    explicit ServerAccountModel(QObject* parent = nullptr);
    ~ServerAccountModel() override;

    const QString& server() const { return m_server; }
    void setServer(const QString& server);
    QString serverError() const { return m_serverError; }
    const QString& email() const { return m_email; }
    void setEmail(const QString& email);
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    static QString serverPlaceholder();

    bool signedIn() const;
    QString signedInEmail() const;
    QString accountTitle() const;
    bool busy() const;
    // Signed in, and the server offers shared ledgers or one is still selected.
    bool showsLedger() const;
    // "Личный", or the selected ledger's name.
    QString ledgerText() const;
    QString lastSyncText() const;
    QString message() const;
    QString keychainProblem() const;
    bool canSaveServer() const;
    // Address, e-mail and password typed (not trimmed), and the client free.
    bool canLogin() const;
    // As for signing in, with a password of at least eight user-perceived characters.
    bool canRegister() const;

    // The abbreviated date and short time of the device's locale, in the device's time zone.
    static QString formatLastSync(Instant instant);

    // Saves the typed address; the field then shows it as saved. A refusal's text goes to the message.
    Q_INVOKABLE void saveServer();
    // Each starts its client operation when its button could be pressed; the client reports in its message.
    Q_INVOKABLE void login();
    Q_INVOKABLE void registerAccount();
    Q_INVOKABLE void sync();
    Q_INVOKABLE void resync();
    Q_INVOKABLE void logout();

    // The same operations, resolving when the client's operation ends.
    QCoro::Task<> authenticate(bool registering);
    QCoro::Task<> syncNow(bool full);
    QCoro::Task<> logoutNow();

Q_SIGNALS:
    void serverChanged();
    void serverErrorChanged();
    void emailChanged();
    void passwordChanged();
    void stateChanged();

private:
    void setServerError(const QString& error);
    void followClient();

    bool m_started = false;
    QString m_server;
    QString m_serverError;
    QString m_email;
    QString m_password;
    QList<QMetaObject::Connection> m_clientConnections;
};
