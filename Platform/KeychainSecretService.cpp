#include "Platform/KeychainSecretService.h"

#include "Platform/DataDirectory.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// Starts a job and waits for its end; the keychain answers over D-Bus, so the event loop runs
// meanwhile. The job deletes itself when it ends, even after we stopped waiting for it.
// Returns whether it succeeded; `onSuccess` reads its result before it goes away.
template <class JobType, class OnSuccess>
bool runToEnd(JobType* job, OnSuccess onSuccess)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    bool succeeded = false;
    bool ended = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        ended = true;
        succeeded = job->error() == QKeychain::NoError;
        if (succeeded)
            onSuccess(*job);
        loop.quit();
    });
    QTimer::singleShot(KeychainSecretService::kAnswerTimeout, &loop, &QEventLoop::quit);
    job->start();
    // Some failures (no session bus) end the job inside start().
    if (!ended)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return succeeded;
}

} // namespace

std::optional<QByteArray> KeychainSecretService::read(const QString& service, const QString& account)
{
    auto* job = new QKeychain::ReadPasswordJob(service + m_serviceSuffix);
    job->setKey(account);
    std::optional<QByteArray> data;
    runToEnd(job, [&](QKeychain::ReadPasswordJob& done) { data = done.binaryData(); });
    return data;
}

bool KeychainSecretService::add(const QString& service, const QString& account, const QByteArray& data)
{
    auto* job = new QKeychain::WritePasswordJob(service + m_serviceSuffix);
    job->setKey(account);
    job->setBinaryData(data);
    return runToEnd(job, [](QKeychain::WritePasswordJob&) {});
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
