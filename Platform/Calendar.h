#pragma once

#include "Platform/DateInterval.h"
#include "Platform/Instant.h"

#include <QDate>
#include <QObject>
#include <QTime>
#include <QTimeZone>
#include <QTimer>

#include <optional>

// The device calendar: Gregorian, in the device time zone. The zone is looked up on every call, so
// a change of the zone while the app runs (TZ, /etc/localtime) counts from the next computation on;
// tests pin the zone.
namespace Calendar {

QTimeZone timeZone();
void setTimeZoneForTesting(std::optional<QTimeZone> zone);

// The calendar month that contains `instant`, from its first local midnight to the next month's;
// absent when the zone cannot place the instant.
std::optional<DateInterval> monthInterval(Instant instant);

// The first instant of the calendar month `months` months after (before, when negative) the one
// that contains `instant`. A month whose first midnight is skipped by a clock change starts at the
// first local time that exists on its first day. Absent when the zone cannot place the instant.
std::optional<Instant> monthStart(Instant instant, int months);

// The same local date and time `months` calendar months later (earlier when negative), the day
// kept within the month; absent when the calendar cannot say.
std::optional<Instant> addingMonths(Instant instant, int months);

// The local date of `instant`; invalid when the zone cannot place it.
QDate localDate(Instant instant);
// The local day before `day`: the date of the last instant before `day` starts. Usually the day
// before; a calendar day the zone skipped (Pacific/Apia, 30 December 2011) is passed over. Invalid
// when the zone cannot say.
QDate dayBefore(const QDate& day);
// `time` of the local day `day`. A time that a clock change skips is moved on by the length of the
// skip, as a clock that was not changed would show it (00:30 on a day whose clocks go from 00:00
// to 01:00 becomes 01:30). Absent when the day itself does not exist in the zone.
std::optional<Instant> localInstant(const QDate& day, const QTime& time);

} // namespace Calendar

// Tells when the local day or the device time zone changed while the app runs, so that what was
// computed for "this month" or "today" is computed again: at each local midnight and after the
// clock or the zone was changed. The screens listen to the one shared watch.
class CalendarWatch : public QObject {
    Q_OBJECT
public:
    static CalendarWatch& shared();

    // Compares the zone, its offset and the local day with the last look, and emits `changed` when
    // any differs. The watch's timer calls it; tests call it after moving the clock or the zone.
    void check();

Q_SIGNALS:
    void changed();

private:
    CalendarWatch();
    void schedule();

    QTimer m_timer;
    QByteArray m_zone;
    int m_offset = 0;
    QDate m_day;
};
