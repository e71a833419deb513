#pragma once

#include "Platform/DateInterval.h"
#include "Platform/Instant.h"

#include <QTimeZone>

#include <optional>

// The device calendar: Gregorian, in the device time zone. Tests pin the zone.
namespace Calendar {

QTimeZone timeZone();
void setTimeZoneForTesting(std::optional<QTimeZone> zone);

// The calendar month that contains `instant`, from its first local midnight to the next month's;
// absent when the zone cannot place the instant.
std::optional<DateInterval> monthInterval(Instant instant);

// The same local date and time `months` calendar months later (earlier when negative), the day
// kept within the month; absent when the calendar cannot say.
std::optional<Instant> addingMonths(Instant instant, int months);

} // namespace Calendar
