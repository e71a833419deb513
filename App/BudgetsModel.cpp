/*
 * Builds the rows of the budgets screen from the month's budgets and the spending per category,
 * with overspent budgets on top. The queries and the currency context only schedule a refresh, and
 * recompute() then rebuilds all the rows. The static helpers hold the rules for month, bar and
 * overspending and need no instance, so other code can apply them to its own budgets.
 */
#include "App/BudgetsModel.h"

#include "App/HomeScreenModel.h"
#include "Utilities/BudgetUsage.h"
#include "Utilities/CurrencyFormatting.h"
#include "Utilities/FinanceCalculations.h"
#include "Utilities/Money.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

BudgetsModel::BudgetsModel(QObject* parent)
    : ScreenModel(parent),
      m_budgets(queries().fetch<MonthlyBudget>()),
      m_spending(queries().add<LiveRows<SpendingValues>>(
          [](RecordContext& context) { return std::make_unique<LiveRows<SpendingValues>>(context, SpendingValues::reading()); }))
{
    // Both signals lead to the same scheduled refresh, because converted amounts depend on the
    // currency context as much as on the records.
    connect(&queries(), &ScreenQueries::changed, this, &BudgetsModel::scheduleRefresh);
    connect(this, &ScreenModel::contextChanged, this, &BudgetsModel::scheduleRefresh);
    refresh();
}

BudgetsModel::~BudgetsModel() = default;

// Filters without sorting, so the budgets stay in the order given.
std::vector<std::shared_ptr<MonthlyBudget>> BudgetsModel::current(const std::vector<std::shared_ptr<MonthlyBudget>>& budgets,
                                                                  const DateInterval& month)
{
    std::vector<std::shared_ptr<MonthlyBudget>> inMonth;
    std::copy_if(budgets.begin(), budgets.end(), std::back_inserter(inMonth), [&](const auto& budget) {
        // Both ends are included: a budget that starts exactly at month.end is still in the month.
        return month.start <= budget->monthStart() && budget->monthStart() <= month.end;
    });
    return inMonth;
}

// The result is always a number from 0 to 1, whatever comes in, so a progress bar can use it
// directly.
double BudgetsModel::barValue(double spent, double limit)
{
    // A limit of 0 would divide by zero, and a negative one would turn the bar around; NaN also
    // fails this test.
    if (!(limit > 0))
        return 0;
    const double value = spent / limit;
    // NaN needs its own test, since clamp returns it unchanged.
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

// The amount is in whole cents, while the limit is in currency units. When BudgetUsage gives
// nothing for the limit, the budget is not overspent.
bool BudgetsModel::isOverspent(const MonthlyBudget& budget, std::int64_t spentCents)
{
    const auto usage = BudgetUsage::of(budget.limit(), spentCents);
    return usage && usage->isOver();
}

// Counts category names, not budgets: two overspent budgets named Food add 1. The callback runs
// once for each budget, so it is asked again for a repeated name.
int BudgetsModel::overspentCount(const std::vector<std::shared_ptr<MonthlyBudget>>& current,
                                 const std::function<std::int64_t(const QString&)>& spentCents)
{
    QSet<QString> over;
    for (const auto& budget : current)
        if (isOverspent(*budget, spentCents(budget->categoryName())))
            over.insert(budget->categoryName());
    return int(over.size());
}

QDateTime BudgetsModel::monthStart() const
{
    // The division turns microseconds into milliseconds. Before the first recompute() the month is
    // still its default value.
    return QDateTime::fromMSecsSinceEpoch(Instants::toMicros(m_month.start) / 1000, QTimeZone::utc());
}

void BudgetsModel::recompute()
{
    const CurrencyContext& context = this->context();
    const QString& base = context.converter().base();
    // Every figure below uses this one interval, so the clock is read once and the month cannot
    // change halfway.
    m_month = HomeScreenModel::monthInterval(Clock::now());

    // A category without spending has no entry here and reads as 0 below, so its budget still gets
    // a row.
    QHash<QString, double> spent;
    if (m_spending)
        for (const CategorySpending& row : FinanceCalculations::spendingByCategory(m_spending->rows(), m_month, context))
            spent.insert(row.name, row.amount);

    // Overspent budgets come first, each saying by how much; each group keeps the store's order.
    std::vector<BudgetListModel::Row> rows;
    // Collected apart and appended at the end, which puts overspent budgets first without a sort
    // that could disturb the order.
    std::vector<BudgetListModel::Row> within;
    if (m_budgets) {
        for (const auto& budget : current(m_budgets->results(), m_month)) {
            const double amount = spent.value(budget->categoryName(), 0);
            // The same test as isOverspent(), done here because the usage is also needed for the
            // text of the excess.
            const auto usage = BudgetUsage::of(budget->limit(), Money::cents(amount));
            const bool over = usage && usage->isOver();
            BudgetListModel::Row row{budget->id().toString(QUuid::WithoutBraces), budget->categoryName(), budget->categoryEmoji(),
                                     formattedCurrency(amount, base), barValue(amount, budget->limit()),
                                     QStringLiteral("Лимит: ") + formattedCurrency(budget->limit(), base),
                                     over ? usage->text(base) : QString()};
            (over ? rows : within).push_back(std::move(row));
        }
    }
    std::move(within.begin(), within.end(), std::back_inserter(rows));
    m_rows.setRows(std::move(rows));
    // Sent on every run, even when the rows came out the same, since the month may have moved.
    Q_EMIT figuresChanged();
}
