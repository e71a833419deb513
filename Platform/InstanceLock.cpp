/*
 * Claims the data folder with one attempt at its lock file, made in the constructor; isHeld()
 * reports that result, and destroying the object releases the lock.
 */
#include "Platform/InstanceLock.h"

#include "Platform/RecordStore/StoreLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

InstanceLock::InstanceLock(const QString& directory)
{
    QDir().mkpath(directory);
    m_file = std::make_unique<QLockFile>(directory + QStringLiteral("/TalliskWatch.lock"));
    // Only a holder that no longer runs leaves a stale lock: the app may run for weeks.
    m_file->setStaleLockTime(std::chrono::milliseconds::zero());
    m_held = m_file->tryLock();
    // LockFailedError means another holder has the lock; other errors, such as missing write
    // permission, count as held.
    if (!m_held && m_file->error() != QLockFile::LockFailedError) {
        qCWarning(storeLog) << "The data folder could not be claimed for this process (error" << int(m_file->error()) << "); starting anyway";
        m_held = true;
    }
}

// Defined here because deleting the QLockFile needs its complete type.
InstanceLock::~InstanceLock() = default;

QString InstanceLock::refusalText()
{
    return QCoreApplication::translate("InstanceLock", "TalliskWatch уже открыт с этими данными. Закройте другое окно приложения и откройте его снова.");
}
