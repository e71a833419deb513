#pragma once

#include "Models/MonthlyBudget.h"
#include "Platform/DateInterval.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The month the screens' figures cover, and the monthly budgets that fall in it. Every screen that
// speaks of "this month" or of this month's limits asks here, so they all agree on its bounds.
namespace FinanceMonth {

// The calendar month around `now` in the device zone; 30 days from `now` when there is none.
DateInterval monthInterval(Instant now);

// The budgets whose month starts within `month`, its start and its end both included, in the
// given order; also those set for the same calendar month in a zone further east (the device has
// moved west since), whose start lies up to a day before this zone's.
std::vector<std::shared_ptr<MonthlyBudget>> budgetsIn(const std::vector<std::shared_ptr<MonthlyBudget>>& budgets,
                                                      const DateInterval& month);
// Spent above a limit that is above zero.
bool isOverspent(const MonthlyBudget& budget, std::int64_t spentCents);
// The categories of `current` spent above their limit, each counted once however many of its
// budgets are exceeded; `spentCents` gives a category's spending by its exact name.
int overspentCount(const std::vector<std::shared_ptr<MonthlyBudget>>& current,
                   const std::function<std::int64_t(const QString&)>& spentCents);

} // namespace FinanceMonth
