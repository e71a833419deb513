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

} // namespace Calendar
