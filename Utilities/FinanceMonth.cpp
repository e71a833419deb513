#include "Utilities/FinanceMonth.h"

#include "Platform/Calendar.h"
#include "Utilities/BudgetUsage.h"

#include <QSet>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace FinanceMonth {

DateInterval monthInterval(Instant now)
{
    if (auto month = Calendar::monthInterval(now))
        return *month;
    return DateInterval{now, now + std::chrono::seconds(2592000)};
}

namespace {

// A limit set for this month on a device in another time zone starts at midnight of the 1st there,
// which lies before this zone's start when that zone is further east. Its offset from midnight of
// the 1st in UTC is that zone's: whole quarter hours from UTC−12 to UTC+14.
bool setForMonthInAnotherZone(Instant monthStart, const DateInterval& month)
{
    using namespace std::chrono;
    const QDate first = Calendar::localDate(month.start);
    if (!first.isValid() || first.day() != 1)
        return false;
    const Instant utcMidnight = Instants::fromMillis(first.startOfDay(QTimeZone::utc()).toMSecsSinceEpoch());
    const microseconds offset = utcMidnight - monthStart;
    return offset >= -hours(12) && offset <= hours(14) && offset % minutes(15) == microseconds::zero();
}

} // namespace

std::vector<std::shared_ptr<MonthlyBudget>> budgetsIn(const std::vector<std::shared_ptr<MonthlyBudget>>& budgets,
                                                      const DateInterval& month)
{
    std::vector<std::shared_ptr<MonthlyBudget>> inMonth;
    std::copy_if(budgets.begin(), budgets.end(), std::back_inserter(inMonth), [&](const auto& budget) {
        const Instant start = budget->monthStart();
        return (month.start <= start && start <= month.end) || (start < month.start && setForMonthInAnotherZone(start, month));
    });
    return inMonth;
}

bool isOverspent(const MonthlyBudget& budget, std::int64_t spentCents)
{
    const auto usage = BudgetUsage::of(budget.limit(), spentCents);
    return usage && usage->isOver();
}

int overspentCount(const std::vector<std::shared_ptr<MonthlyBudget>>& current,
                   const std::function<std::int64_t(const QString&)>& spentCents)
{
    QSet<QString> over;
    for (const auto& budget : current)
        if (isOverspent(*budget, spentCents(budget->categoryName())))
            over.insert(budget->categoryName());
    return int(over.size());
}

} // namespace FinanceMonth
