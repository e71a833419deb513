// The sync run's entry points and the sync state of ServerAccountStore; the run itself is SyncRun.
#include "Shared/ServerSync/ServerAccountStore.h"

#include "Platform/Preferences.h"
#include "Platform/RecordStore/RecordContext.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/RemoteChanges.h"
#include "Shared/ServerSync/ServerPaths.h"
#include "Shared/ServerSync/SyncRun.h"

#include <QUuid>

namespace {

// Holds no server, user or ledger part, unlike pushKey and cursorKey, so one device id serves them
// all.
const QString kDeviceIDKey = QStringLiteral("tallisk.server.deviceID");

} // namespace

// Rebuilt on each call from the saved server, the user id and the ledger suffix, so each
// combination has its own stored value. Server S with user u1 gives the prefix, then "S.u1", then
// the suffix; without a session the user part is "anonymous".
QString ServerAccountStore::pushKey() const
{
    return pushKeyPrefix + m_defaults.string(serverKey).value_or(QString()) + QLatin1Char('.') +
           (m_session ? m_session->user.id : QStringLiteral("anonymous")) + LedgerSelection::keySuffix(m_defaults);
}

// Must cover the same scope as pushKey, because resetSynchronization drops the two together.
QString ServerAccountStore::cursorKey() const
{
    return cursorKeyPrefix + m_defaults.string(serverKey).value_or(QString()) + QLatin1Char('.') +
           (m_session ? m_session->user.id : QStringLiteral("anonymous")) + LedgerSelection::keySuffix(m_defaults);
}

QString ServerAccountStore::deviceID()
{
    if (const std::optional<QString> stored = m_defaults.string(kDeviceIDKey))
        return *stored;
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_defaults.setString(kDeviceIDKey, created);
    return created;
}

void ServerAccountStore::apply(std::vector<SyncChange> changes, RecordContext& context)
{
    RemoteChanges::apply(std::move(changes), context, m_journal);
}

QCoro::Task<> ServerAccountStore::sync(RecordContext* context)
{
    if (!m_session || m_isBusy || !context)
        co_return;
    // Set before the first co_await, so a second call made while this one is suspended returns at
    // the check above.
    setBusy(true);
    setMessage(std::nullopt);
    try {
        // Inside the try, so a failed save is reported in the message and stops the run before any
        // request.
        context->save();
        co_await refreshCapabilities();
        if (!m_ledgerID.isEmpty() && !supportsLedgers())
            throw ServerSyncError::response(QStringLiteral("Сервер не поддерживает общие бюджеты. Выберите личное пространство."));
        // Checked again because the session can change while refreshCapabilities is suspended.
        if (!m_session)
            throw ServerSyncError::notSignedIn();

        SyncRun run(*this, *context);
        co_await run.run();

        // One clock reading feeds both the property and the preference, so they agree.
        const Instant finished = Clock::now();
        setLastSyncAt(finished);
        m_defaults.setInstant(lastSyncKey, finished);
        setLastSyncError(std::nullopt);
        setMessage(QStringLiteral("Синхронизация завершена."));
        setBusy(false);
    } catch (const std::exception& error) {
        // The last sync time is left alone here and still shows the last success.
        const QString text = ServerSyncError::describe(error);
        setLastSyncError(text);
        setMessage(text);
        setBusy(false);
    }
}

QCoro::Task<> ServerAccountStore::resetSynchronization(RecordContext* context)
{
    if (m_isBusy)
        co_return;
    // Dropped only after the busy check: sync would turn away an overlapping call too, but by then
    // the running sync's keys would be gone.
    m_defaults.remove(cursorKey());
    m_defaults.remove(pushKey());
    setMessage(QStringLiteral("Запущена полная пересинхронизация…"));
    co_await sync(context);
}

