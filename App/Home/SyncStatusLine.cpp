#include "App/Home/SyncStatusLine.h"

#include "Shared/ServerSync/Account/ServerAccountStore.h"

SyncStatusLine SyncStatusLine::of(const ServerAccountStore* client, std::int64_t pending, Instant now)
{
    if (!client || !client->session())
        return {};
    if (const std::optional<QString>& error = client->lastSyncError())
        return {State::failed, shortError(*error), QStringLiteral("exclamationmark.triangle")};
    if (pending > 0)
        return {State::pending, QStringLiteral("Не отправлено: %1").arg(pending), QStringLiteral("icloud.and.arrow.up")};
    if (const std::optional<Instant>& last = client->lastSyncAt())
        return {State::synced,
                QStringLiteral("Синхронизировано · ") + age(std::chrono::duration_cast<std::chrono::seconds>(now - *last)),
                QStringLiteral("checkmark.icloud")};
    return {State::neverSynced, QStringLiteral("Ещё не синхронизировано"), QStringLiteral("icloud.and.arrow.up")};
}

QString SyncStatusLine::age(std::chrono::seconds elapsed)
{
    using namespace std::chrono;
    if (elapsed < minutes(1))
        return QStringLiteral("сейчас");
    if (elapsed < hours(1))
        return QStringLiteral("%1 мин").arg(duration_cast<minutes>(elapsed).count());
    if (elapsed < hours(24))
        return QStringLiteral("%1 ч").arg(duration_cast<hours>(elapsed).count());
    return QStringLiteral("%1 дн").arg(duration_cast<hours>(elapsed).count() / 24);
}

QString SyncStatusLine::shortError(const QString& error)
{
    QString text = error.trimmed();
    const qsizetype end = text.indexOf(QLatin1String(". "));
    if (end > 0)
        text.truncate(end);
    if (text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1String("..")))
        text.chop(1);
    return text;
}
