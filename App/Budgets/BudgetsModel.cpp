/*
 * Joins this month's budgets with the month's spending by category name and turns each pair into a
 * row of formatted texts. Changes in the store, the currency context or the calendar only schedule
 * a refresh; the figures themselves are rebuilt from scratch in recompute(). The month found there
 * is kept, so the start handed to the editor belongs to the rows on screen.
 */
#include "App/Budgets/BudgetsModel.h"

#include "Models/FinanceCategory.h"
#include "Platform/Calendar.h"
#include "Utilities/BudgetUsage.h"
#include "Utilities/CurrencyFormatting.h"
#include "Utilities/FinanceCalculations.h"
#include "Utilities/FinanceMonth.h"
#include "Utilities/Money.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimeZone>

#include <algorithm>

BudgetsModel::BudgetsModel(QObject* parent)
    : ScreenModel(parent),
      m_budgets(queries().fetch<MonthlyBudget>()),
      m_spending(queries().add<LiveRows<SpendingValues>>(
          [](RecordContext& context) { return std::make_unique<LiveRows<SpendingValues>>(context, SpendingValues::reading()); }))
{
    connect(&queries(), &ScreenQueries::changed, this, &BudgetsModel::scheduleRefresh);
    connect(this, &ScreenModel::contextChanged, this, &BudgetsModel::scheduleRefresh);
    // The month comes from the clock, so it can change while the store does not.
    connect(&CalendarWatch::shared(), &CalendarWatch::changed, this, &BudgetsModel::scheduleRefresh);
    refresh();
}

BudgetsModel::~BudgetsModel() = default;

double BudgetsModel::barValue(double spent, double limit)
{
    // Written as a negation so that a NaN limit also gives 0.
    if (!(limit > 0))
        return 0;
    // Spending 750 of 1000 gives 0.75, and 1500 of 1000 is cut to 1. NaN, as from infinity over
    // infinity, is caught first because clamp would pass it through.
    const double value = spent / limit;
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

QDateTime BudgetsModel::monthStart() const
{
    return QDateTime::fromMSecsSinceEpoch(Instants::toMicros(m_month.start) / 1000, QTimeZone::utc());
}

void BudgetsModel::recompute()
{
    const CurrencyContext& context = this->context();
    const QString& base = context.converter().base();
    // Set before anything else is computed, since the spending and the budgets must be cut to the
    // same month.
    m_month = FinanceMonth::monthInterval(Clock::now());

    QHash<QString, double> spent;
    if (m_spending)
        for (const CategorySpending& row : FinanceCalculations::spendingByCategory(m_spending->rows(), m_month, context))
            spent.insert(row.name, row.amount);

    // Overspent budgets come first, each saying by how much; each group keeps the store's order.
    std::vector<BudgetListModel::Row> rows;
    // Two lists keep the order within each group: with B and D overspent, A B C D becomes B D A C.
    std::vector<BudgetListModel::Row> within;
    if (m_budgets) {
        for (const auto& budget : FinanceMonth::budgetsIn(m_budgets->results(), m_month)) {
            const double amount = spent.value(budget->categoryName(), 0);
            // No usage for a limit counts as not overspent, so the row stays in the second group
            // with no excess text.
            const auto usage = BudgetUsage::of(budget->limit(), Money::cents(amount));
            const bool over = usage && usage->isOver();
            // Spending is looked up by the stored category name; the translated name is only for
            // display and would not match.
            BudgetListModel::Row row{budget->id().toString(QUuid::WithoutBraces), FinanceCategory::shownNameOf(budget->categoryName()), budget->categoryEmoji(),
                                     formattedCurrency(amount, base), barValue(amount, budget->limit()),
                                     QCoreApplication::translate("BudgetsModel", "Лимит: %1").arg(formattedCurrency(budget->limit(), base)),
                                     over ? usage->text(base) : QString()};
            (over ? rows : within).push_back(std::move(row));
        }
    }
    std::move(within.begin(), within.end(), std::back_inserter(rows));
    m_rows.setRows(std::move(rows));
    // Emitted after the rows are set, because isEmpty reads their count.
    Q_EMIT figuresChanged();
}
