/*
 * Folds the account store's sign-in, ledger, sync time and error signals, plus changes of a few
 * preference keys, into the single changed() signal, which carries no detail, so a listener reads
 * the new state itself.
 */
#include "Shared/ServerSync/Run/SyncStateWatch.h"

#include "Platform/Preferences.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"

SyncStateWatch::SyncStateWatch(QObject* parent) : QObject(parent) {}

SyncStateWatch::~SyncStateWatch() = default;

void SyncStateWatch::setClient(ServerAccountStore* client)
{
    // Without this, setting the same client twice would emit changed() twice for each event.
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_client = client;
    if (client) {
        for (auto signal : {&ServerAccountStore::signedInEmailChanged, &ServerAccountStore::ledgerIDChanged,
                            &ServerAccountStore::lastSyncAtChanged, &ServerAccountStore::lastSyncErrorChanged})
            m_connections.append(connect(client, signal, this, &SyncStateWatch::changed));
        m_connections.append(connect(&client->defaults(), &Preferences::changed, this, [this](const QString& key) {
            // Push marks are matched by prefix, so a mark stored under another ledger's key passes
            // too.
            if (key.startsWith(ServerAccountStore::pushKeyPrefix) || SyncDeletionStore::isJournalKey(key) ||
                key == ServerAccountStore::serverKey || key == LedgerSelection::scopeKey)
                Q_EMIT changed();
        }));
    }
    Q_EMIT changed();
}
