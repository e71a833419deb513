/*
 * Lists and joins shared ledgers through the account's requests and records which one is selected.
 * Both network operations return early when signed out or busy, hold the busy flag across the
 * call, and turn failures into the account's message instead of throwing. Selection makes no
 * network call: it updates the account, then the preferences, with a scope derived from server,
 * user and ledger.
 */
#include "Shared/ServerSync/Account/SharedLedgers.h"

#include "Platform/Preferences.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/ServerSync/Wire/ServerPaths.h"

#include <QCoreApplication>
#include <QCryptographicHash>

QCoro::Task<std::optional<std::vector<ServerLedger>>> SharedLedgers::load()
{
    std::optional<std::vector<ServerLedger>> ledgers;
    if (!m_account.session() || m_account.isBusy())
        co_return ledgers;
    // Set before the first wait, so a second operation started meanwhile stops at the check above.
    m_account.setBusy(true);

    std::optional<QString> failure;
    try {
        LedgerList list = co_await m_account.requests().request<LedgerList>(ServerPaths::ledgers, QStringLiteral("GET"),
                                                                            std::nullopt, true, true);
        ledgers = std::move(list.ledgers);
    } catch (...) {
        failure = ServerSyncError::describeCurrent();
    }
    // A successful load leaves the account's current message alone.
    if (failure)
        m_account.setMessage(failure);
    m_account.setBusy(false);
    co_return ledgers;
}

QCoro::Task<std::optional<ServerLedger>> SharedLedgers::join(QString code)
{
    std::optional<ServerLedger> joined;
    const QString trimmed = code.trimmed();
    // A blank code returns without a message or a request.
    if (!m_account.session() || m_account.isBusy() || trimmed.isEmpty())
        co_return joined;
    m_account.setBusy(true);

    std::optional<QString> failure;
    try {
        InviteBody invite{trimmed};
        joined = co_await m_account.requests().request<ServerLedger>(ServerPaths::joinLedger, QStringLiteral("POST"),
                                                                     std::move(invite), true, true);
    } catch (...) {
        failure = ServerSyncError::describeCurrent();
    }
    // Joining does not select: the shared-budgets screen does that next.
    m_account.setMessage(joined ? std::optional<QString>(QCoreApplication::translate("SharedLedgers", "Вы присоединились к «%1».").arg(joined->name)) : failure);
    m_account.setBusy(false);
    co_return joined;
}

void SharedLedgers::select(const std::optional<ServerLedger>& ledger)
{
    if (ledger && m_account.isBusy())
        return;
    // No ledger stores empty strings for id, name and scope, which stand for the personal space.
    m_account.setLedger(ledger ? ledger->id : QString(), ledger ? ledger->name : QString());
    Preferences& defaults = m_account.defaults();
    defaults.setString(ServerAccountStore::ledgerIDKey, m_account.ledgerID());
    defaults.setString(ServerAccountStore::ledgerNameKey, m_account.ledgerName());
    // Written last: the app switches to the scope's store when this changes.
    defaults.setString(LedgerSelection::scopeKey, ledger ? scope(ledger->id) : QString());
}

QString SharedLedgers::scope(const QString& ledgerID) const
{
    const std::optional<ServerSession>& session = m_account.session();
    // Changing the order, separator or letter case here changes the digest, so a ledger would get
    // a different scope from the one already saved.
    const QString text = m_account.defaults().string(ServerAccountStore::serverKey).value_or(QString()) + u'|' +
                         (session ? session->user.id : QString()) + u'|' + ledgerID.toLower();
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    // Half of the 32-byte digest is kept: 16 bytes give 32 hex digits.
    return QString::fromLatin1(digest.left(16).toHex());
}
