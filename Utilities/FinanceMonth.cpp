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

std::vector<std::shared_ptr<MonthlyBudget>> budgetsIn(const std::vector<std::shared_ptr<MonthlyBudget>>& budgets,
                                                      const DateInterval& month)
{
    std::vector<std::shared_ptr<MonthlyBudget>> inMonth;
    std::copy_if(budgets.begin(), budgets.end(), std::back_inserter(inMonth), [&](const auto& budget) {
        return month.start <= budget->monthStart() && budget->monthStart() <= month.end;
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
