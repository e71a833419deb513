#pragma once

#include "Platform/DateInterval.h"

#include <QString>

#include <array>
#include <optional>

// The spans the analytics screen sums over: this calendar month, or it with the 2 or 11 months
// before. The raw values are the stable texts; the titles are what the picker shows.
enum class WatchAnalyticsPeriod { month, threeMonths, year };

namespace WatchAnalyticsPeriods {

inline constexpr std::array<WatchAnalyticsPeriod, 3> all{WatchAnalyticsPeriod::month, WatchAnalyticsPeriod::threeMonths,
                                                        WatchAnalyticsPeriod::year};

QString rawValue(WatchAnalyticsPeriod period);
// Absent for any other text.
std::optional<WatchAnalyticsPeriod> fromRawValue(const QString& rawValue);
QString title(WatchAnalyticsPeriod period);
int monthsBack(WatchAnalyticsPeriod period);

// From the start of the month `monthsBack` months before the one around `now` to the end of the
// month around `now`, in the device's calendar. Where the calendar has no month there, the 30 days
// from `now` stand for it.
DateInterval interval(WatchAnalyticsPeriod period, Instant now);

} // namespace WatchAnalyticsPeriods
