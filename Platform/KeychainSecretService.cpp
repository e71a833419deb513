#include "Platform/KeychainSecretService.h"

#include "Platform/DataDirectory.h"
#include "Platform/KeychainLogging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// How a job ended: its error, or absent when it did not answer in time.
using JobEnd = std::optional<QKeychain::Error>;

// Starts a job and waits for its end; the keychain answers over D-Bus, so the event loop runs
// meanwhile. The job deletes itself when it ends, even after we stopped waiting for it.
// `onSuccess` reads its result before it goes away.
template <class JobType, class OnSuccess>
JobEnd runToEnd(JobType* job, OnSuccess onSuccess)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    JobEnd end;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        end = job->error();
        if (job->error() == QKeychain::NoError)
            onSuccess(*job);
        else if (job->error() != QKeychain::EntryNotFound)
            qCInfo(keychainLog) << "The keychain answered with error" << int(job->error()) << job->errorString();
        loop.quit();
    });
    QTimer::singleShot(KeychainSecretService::kAnswerTimeout, &loop, &QEventLoop::quit);
    job->start();
    // Some failures (no session bus) end the job inside start().
    if (!end)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!end)
        qCWarning(keychainLog) << "The keychain did not answer in time";
    return end;
}

// Whether the collection new items go to (the secret service's "default" alias) is locked; absent
// when the service cannot tell. A lookup in a locked collection that cannot be unlocked reports
// "not found", and a refused add does not say why, so this tells those apart.
std::optional<bool> defaultCollectionLocked()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    constexpr int timeoutMs = 5000;
    const QString serviceName = QStringLiteral("org.freedesktop.secrets");
    QDBusMessage alias = QDBusMessage::createMethodCall(serviceName, QStringLiteral("/org/freedesktop/secrets"),
                                                        QStringLiteral("org.freedesktop.Secret.Service"),
                                                        QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusMessage aliasReply = bus.call(alias, QDBus::Block, timeoutMs);
    if (aliasReply.type() != QDBusMessage::ReplyMessage || aliasReply.arguments().isEmpty())
        return std::nullopt;
    const QString path = qvariant_cast<QDBusObjectPath>(aliasReply.arguments().constFirst()).path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return std::nullopt;
    QDBusMessage get = QDBusMessage::createMethodCall(serviceName, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage lockedReply = bus.call(get, QDBus::Block, timeoutMs);
    if (lockedReply.type() != QDBusMessage::ReplyMessage || lockedReply.arguments().isEmpty())
        return std::nullopt;
    return qvariant_cast<QDBusVariant>(lockedReply.arguments().constFirst()).variant().toBool();
}

// Why a job that did not succeed failed; absent for a lookup that found nothing in an open keychain.
std::optional<KeychainFailure> failureOf(const JobEnd& end)
{
    if (!end)
        return KeychainFailure::unavailable;
    switch (*end) {
    case QKeychain::NoError:
        return std::nullopt;
    case QKeychain::EntryNotFound:
        if (defaultCollectionLocked() == true)
            return KeychainFailure::locked;
        return std::nullopt;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return defaultCollectionLocked() == true ? KeychainFailure::locked : KeychainFailure::refused;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        break;
    }
    return KeychainFailure::unavailable;
}

} // namespace

std::optional<QByteArray> KeychainSecretService::read(const QString& service, const QString& account)
{
    auto* job = new QKeychain::ReadPasswordJob(service + m_serviceSuffix);
    job->setKey(account);
    std::optional<QByteArray> data;
    const JobEnd end = runToEnd(job, [&](QKeychain::ReadPasswordJob& done) { data = done.binaryData(); });
    m_lastFailure = failureOf(end);
    return data;
}

bool KeychainSecretService::add(const QString& service, const QString& account, const QByteArray& data)
{
    auto* job = new QKeychain::WritePasswordJob(service + m_serviceSuffix);
    job->setKey(account);
    job->setBinaryData(data);
    const JobEnd end = runToEnd(job, [](QKeychain::WritePasswordJob&) {});
    const bool added = end == QKeychain::NoError;
    // An add never fails for want of an item.
    m_lastFailure = added ? std::nullopt : std::optional(failureOf(end).value_or(KeychainFailure::refused));
    return added;
}

void KeychainSecretService::remove(const QString& service, const QString& account)
{
    auto* job = new QKeychain::DeletePasswordJob(service + m_serviceSuffix);
    job->setKey(account);
    runToEnd(job, [](QKeychain::DeletePasswordJob&) {});
}

KeychainSecretService::KeychainSecretService(const QString& folder)
    : m_serviceSuffix(folder.isEmpty() ? QString() : QStringLiteral(" (") + folder + u')')
{
}

std::shared_ptr<KeychainBackend> KeychainBackend::system()
{
    return std::make_shared<KeychainSecretService>(DataDirectory::chosen());
}
