/*
 * Passes reads, writes and removals to the keychain backend under one service name, and turns a
 * refused write into an exception with a text for the user.
 */
#include "Shared/ServerSync/Account/KeychainStore.h"

#include "Platform/KeychainLogging.h"
#include "Shared/ServerSync/Account/ServerSyncError.h"

#include <QCoreApplication>

std::optional<QByteArray> KeychainStore::read(const QString& account) const
{
    return m_backend->read(service, account);
}

void KeychainStore::write(const QByteArray& data, const QString& key) const
{
    // The old item is gone before the add, so a refused add leaves nothing stored under this key.
    m_backend->remove(service, key);
    if (!m_backend->add(service, key, data)) {
        qCWarning(keychainLog) << "The keychain refused the item" << key;
        throw ServerSyncError::response(QCoreApplication::translate("KeychainStore", "Не удалось сохранить сессию в Keychain."));
    }
}

void KeychainStore::remove(const QString& account) const
{
    m_backend->remove(service, account);
}

QString KeychainStore::describe(KeychainFailure failure)
{
    switch (failure) {
    case KeychainFailure::unavailable: return QCoreApplication::translate("KeychainStore", "Keychain недоступен.");
    case KeychainFailure::locked: return QCoreApplication::translate("KeychainStore", "Keychain заблокирован.");
    // Shares the final return, which also answers for a value outside the enum.
    case KeychainFailure::refused: break;
    }
    return QCoreApplication::translate("KeychainStore", "Keychain отказал в доступе.");
}
