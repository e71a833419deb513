#include "Platform/Calendar.h"

#include <QDateTime>

#include <algorithm>

namespace Calendar {

namespace {
std::optional<QTimeZone>& zoneOverride()
{
    static std::optional<QTimeZone> zone;
    return zone;
}

Instant instantOf(const QDateTime& dateTime) { return Instants::fromMillis(dateTime.toMSecsSinceEpoch()); }

QDateTime localDateTime(Instant instant, const QTimeZone& zone)
{
    // Milliseconds are enough to find the day.
    return QDateTime::fromMSecsSinceEpoch(std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch()).count(), zone);
}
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
    const std::optional<Instant> start = monthStart(instant, 0);
    const std::optional<Instant> end = monthStart(instant, 1);
    if (!start || !end)
        return std::nullopt;
    return DateInterval{*start, *end};
}

std::optional<Instant> monthStart(Instant instant, int months)
{
    const QTimeZone zone = timeZone();
    if (!zone.isValid())
        return std::nullopt;
    const QDateTime local = localDateTime(instant, zone);
    if (!local.isValid())
        return std::nullopt;
    // From the first day, not from the month's first instant: that may lie after a skipped midnight,
    // and its time of day would then carry over into a month whose midnight exists.
    const QDateTime start = QDate(local.date().year(), local.date().month(), 1).addMonths(months).startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return instantOf(start);
}

std::optional<Instant> addingMonths(Instant instant, int months)
{
    const QTimeZone zone = timeZone();
    if (!zone.isValid())
        return std::nullopt;
    const QDateTime local = localDateTime(instant, zone);
    const QDateTime moved = local.addMonths(months);
    if (!local.isValid() || !moved.isValid())
        return std::nullopt;
    return instantOf(moved);
}

QDate localDate(Instant instant)
{
    const QTimeZone zone = timeZone();
    return zone.isValid() ? localDateTime(instant, zone).date() : QDate();
}

QDate dayBefore(const QDate& day)
{
    const QTimeZone zone = timeZone();
    const QDateTime start = day.startOfDay(zone);
    if (!zone.isValid() || !start.isValid())
        return day.addDays(-1);
    return start.addMSecs(-1).date();
}

std::optional<Instant> localInstant(const QDate& day, const QTime& time)
{
    const QTimeZone zone = timeZone();
    if (!zone.isValid() || !day.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime exact(day, time, zone);
    if (exact.isValid())
        return instantOf(exact);
    // In a skipped stretch: read the time with the offset in force before the skip. A day before the
    // wall time read as UTC is before the skip in every zone, and after any earlier change.
    const qint64 wall = QDateTime(day, time, QTimeZone::utc()).toMSecsSinceEpoch();
    const int offsetBefore = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wall - 86400000LL, QTimeZone::utc()));
    const QDateTime moved = QDateTime::fromMSecsSinceEpoch(wall - qint64(offsetBefore) * 1000, zone);
    // A whole day skipped has no time to move to.
    if (!moved.isValid() || moved.date() != day)
        return std::nullopt;
    return instantOf(moved);
}

} // namespace Calendar

CalendarWatch& CalendarWatch::shared()
{
    static CalendarWatch* watch = new CalendarWatch;
    return *watch;
}

CalendarWatch::CalendarWatch()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CalendarWatch::check);
    const QTimeZone zone = Calendar::timeZone();
    m_zone = zone.id();
    m_offset = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(Instants::toMicros(Clock::now()) / 1000, QTimeZone::utc()));
    m_day = Calendar::localDate(Clock::now());
    schedule();
}

void CalendarWatch::check()
{
    const Instant now = Clock::now();
    const QTimeZone zone = Calendar::timeZone();
    const QByteArray id = zone.id();
    const int offset = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(Instants::toMicros(now) / 1000, QTimeZone::utc()));
    const QDate day = Calendar::localDate(now);
    const bool moved = id != m_zone || offset != m_offset || day != m_day;
    m_zone = id;
    m_offset = offset;
    m_day = day;
    schedule();
    if (moved)
        Q_EMIT changed();
}

void CalendarWatch::schedule()
{
    // A minute at most: a change of zone or clock has no signal of its own here, and a timer set for
    // midnight may wake late after a suspend.
    using namespace std::chrono;
    milliseconds wait = minutes(1);
    const QTimeZone zone = Calendar::timeZone();
    if (zone.isValid() && m_day.isValid()) {
        const QDateTime midnight = m_day.addDays(1).startOfDay(zone);
        if (midnight.isValid()) {
            const milliseconds untilMidnight(midnight.toMSecsSinceEpoch() - Instants::toMicros(Clock::now()) / 1000);
            // Not sooner than a second: a coarse timer may wake a little early, and the check then
            // sets the rest of the wait.
            wait = std::clamp(untilMidnight + milliseconds(1), milliseconds(seconds(1)), wait);
        }
    }
    m_timer.start(wait);
}
