/*
 * Picks the one sync message to show from the client's state and the unsent count, and words it.
 * The first case that applies wins: no session, an error, unsent changes, a finished sync, then
 * none yet. The helpers shorten an error text and turn a duration into a rounded-down age.
 */
#include "App/Home/SyncStatusLine.h"

#include "Shared/ServerSync/Account/ServerAccountStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

SyncStatusLine SyncStatusLine::of(const ServerAccountStore* client, std::int64_t pending, Instant now)
{
    if (!client || !client->session())
        return {};
    if (const std::optional<QString>& error = client->lastSyncError())
        return {State::failed, shortError(*error), QStringLiteral("exclamationmark.triangle")};
    if (pending > 0) {
        // The plural form is chosen by an int, so a larger count is capped, not wrapped into a
        // negative one.
        const int count = pending > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(pending);
        return {State::pending, QCoreApplication::translate("SyncStatusLine", "Не отправлено: %n", nullptr, count),
                QStringLiteral("icloud.and.arrow.up")};
    }
    if (const std::optional<Instant>& last = client->lastSyncAt())
        return {State::synced,
                QCoreApplication::translate("SyncStatusLine", "Синхронизировано · %1").arg(age(std::chrono::duration_cast<std::chrono::seconds>(now - *last))),
                QStringLiteral("checkmark.icloud")};
    return {State::neverSynced, QCoreApplication::translate("SyncStatusLine", "Ещё не синхронизировано"), QStringLiteral("icloud.and.arrow.up")};
}

// Rounds down at each step: 59 s is still "now", 3599 s gives 59 minutes and 7200 s gives 2 hours.
// A negative duration, as after the clock was set back, also counts as "now".
QString SyncStatusLine::age(std::chrono::seconds elapsed)
{
    using namespace std::chrono;
    if (elapsed < minutes(1))
        return QCoreApplication::translate("SyncStatusLine", "сейчас");
    // Counts as the plural forms take them (the language's catalogue picks the form by the number).
    const auto count = [](auto value) { return int(std::min<std::int64_t>(value, std::numeric_limits<int>::max())); };
    if (elapsed < hours(1)) {
        const int minutesAgo = count(duration_cast<minutes>(elapsed).count());
        return QCoreApplication::translate("SyncStatusLine", "%n мин", nullptr, minutesAgo);
    }
    if (elapsed < hours(24)) {
        const int hoursAgo = count(duration_cast<hours>(elapsed).count());
        return QCoreApplication::translate("SyncStatusLine", "%n ч", nullptr, hoursAgo);
    }
    // Whole days of 24 hours: 47 hours give 1 day, 48 give 2.
    const int daysAgo = count(duration_cast<hours>(elapsed).count() / 24);
    return QCoreApplication::translate("SyncStatusLine", "%n дн", nullptr, daysAgo);
}

// "No reply. Try again." is cut at index 8 and becomes "No reply".
QString SyncStatusLine::shortError(const QString& error)
{
    QString text = error.trimmed();
    const qsizetype end = text.indexOf(QLatin1String(". "));
    // A match at 0 is not used, as it would leave an empty text.
    if (end > 0)
        text.truncate(end);
    // Only a single full stop goes; a text ending in "..." keeps its dots.
    if (text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1String("..")))
        text.chop(1);
    return text;
}
