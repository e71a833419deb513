#include "Platform/Calendar.h"

#include <QDateTime>

namespace Calendar {

namespace {
std::optional<QTimeZone>& zoneOverride()
{
    static std::optional<QTimeZone> zone;
    return zone;
}

Instant instantOf(const QDateTime& dateTime) { return Instants::fromMillis(dateTime.toMSecsSinceEpoch()); }
} // namespace

QTimeZone timeZone()
{
    if (zoneOverride())
        return *zoneOverride();
    return QTimeZone::systemTimeZone();
}

void setTimeZoneForTesting(std::optional<QTimeZone> zone) { zoneOverride() = std::move(zone); }

std::optional<DateInterval> monthInterval(Instant instant)
{
    const QTimeZone zone = timeZone();
    if (!zone.isValid())
        return std::nullopt;
    // Milliseconds are enough to find the day; the bounds themselves are whole local midnights.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(Instants::toMicros(instant) / 1000, zone);
    if (!local.isValid())
        return std::nullopt;
    const QDate first(local.date().year(), local.date().month(), 1);
    // A midnight skipped by a daylight-saving change starts the day at the first instant that exists.
    const QDateTime start = first.startOfDay(zone);
    const QDateTime end = first.addMonths(1).startOfDay(zone);
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    return DateInterval{instantOf(start), instantOf(end)};
}

std::optional<Instant> addingMonths(Instant instant, int months)
{
    const QTimeZone zone = timeZone();
    if (!zone.isValid())
        return std::nullopt;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(Instants::toMicros(instant) / 1000, zone);
    const QDateTime moved = local.addMonths(months);
    if (!local.isValid() || !moved.isValid())
        return std::nullopt;
    return instantOf(moved);
}

} // namespace Calendar
