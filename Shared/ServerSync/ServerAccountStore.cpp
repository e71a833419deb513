/*
 * Keeps the current session and ledger in memory, filled at construction from the keychain and the
 * preferences. Later changes go through setSession and setLedger, which update these copies, write
 * nothing to storage and emit a signal only when a compared value differs.
 */
#include "Shared/ServerSync/ServerAccountStore.h"

#include "Platform/Preferences.h"

ServerAccountStore& ServerAccountStore::shared()
{
    // Lives until the process ends, like the app's stores.
    static ServerAccountStore* store = new ServerAccountStore(Preferences::standard(), KeychainBackend::system());
    return *store;
}

ServerAccountStore::ServerAccountStore(Preferences& defaults, std::shared_ptr<KeychainBackend> keychain, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_keychain(std::move(keychain))
{
    m_ledgerID = m_defaults.string(ledgerIDKey).value_or(QString());
    m_ledgerName = m_defaults.string(ledgerNameKey).value_or(QString());

    if (const std::optional<QByteArray> stored = m_keychain.read(sessionKey)) {
        try {
            setSession(ServerCoding::decode<ServerSession>(*stored));
        } catch (const std::exception&) {
            // An unreadable item is left where it is; the user is simply signed out.
        }
    }
}

void ServerAccountStore::setSession(std::optional<ServerSession> session)
{
    m_session = std::move(session);
    std::optional<QString> email = m_session ? std::optional<QString>(m_session->user.email) : std::nullopt;
    // Only the email is compared, so a new session with the same email replaces the old one
    // silently. Signing out makes it absent, which differs from any email and does emit.
    if (email != m_signedInEmail) {
        m_signedInEmail = std::move(email);
        Q_EMIT signedInEmailChanged();
    }
}

void ServerAccountStore::setLedger(const QString& id, const QString& name)
{
    // ID and name are checked separately, so renaming a ledger emits only ledgerNameChanged().
    if (id != m_ledgerID) {
        m_ledgerID = id;
        Q_EMIT ledgerIDChanged();
    }
    if (name != m_ledgerName) {
        m_ledgerName = name;
        Q_EMIT ledgerNameChanged();
    }
}
