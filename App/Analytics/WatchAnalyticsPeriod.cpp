/*
 * Maps each analytics period to its stable text, its title and the dates it covers. The raw values
 * and titles are separate so that translating a title cannot affect fromRawValue(). interval()
 * relies on monthsBack() for the start, and the end is the same for every period.
 */
#include "App/Analytics/WatchAnalyticsPeriod.h"

#include "Platform/Calendar.h"
#include "Utilities/FinanceMonth.h"

#include <QCoreApplication>

namespace WatchAnalyticsPeriods {

QString rawValue(WatchAnalyticsPeriod period)
{
    switch (period) {
    case WatchAnalyticsPeriod::month: return QStringLiteral("month");
    case WatchAnalyticsPeriod::threeMonths: return QStringLiteral("threeMonths");
    case WatchAnalyticsPeriod::year: return QStringLiteral("year");
    }
    return {};
}

// Compares with rawValue() for each period, so the texts are written down once. The match is
// exact, including case.
std::optional<WatchAnalyticsPeriod> fromRawValue(const QString& text)
{
    for (WatchAnalyticsPeriod period : all)
        if (rawValue(period) == text)
            return period;
    return std::nullopt;
}

QString title(WatchAnalyticsPeriod period)
{
    switch (period) {
    case WatchAnalyticsPeriod::month: return QCoreApplication::translate("WatchAnalyticsPeriod", "Месяц");
    case WatchAnalyticsPeriod::threeMonths: return QCoreApplication::translate("WatchAnalyticsPeriod", "3 мес.");
    case WatchAnalyticsPeriod::year: return QCoreApplication::translate("WatchAnalyticsPeriod", "12 мес.");
    }
    return {};
}

// One less than the number of months covered, since the current month counts as well.
int monthsBack(WatchAnalyticsPeriod period)
{
    switch (period) {
    case WatchAnalyticsPeriod::month: return 0;
    case WatchAnalyticsPeriod::threeMonths: return 2;
    case WatchAnalyticsPeriod::year: return 11;
    }
    return 0;
}

// For a moment in March, threeMonths starts with January and year with April of the year before;
// both end with March. If the earlier month's start cannot be found, the interval shrinks to that
// of the current month.
DateInterval interval(WatchAnalyticsPeriod period, Instant now)
{
    const DateInterval month = FinanceMonth::monthInterval(now);
    return DateInterval{Calendar::monthStart(now, -monthsBack(period)).value_or(month.start), month.end};
}

} // namespace WatchAnalyticsPeriods
