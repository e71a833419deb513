/*
 * Computes the analytics figures for one period from the live spending rows. Changes in the store,
 * the currency context or the calendar schedule a refresh, while choosing another period refreshes
 * directly. recompute() derives the summary and the category list from the same rows and interval,
 * formats them in the base currency and then announces them together.
 */
#include "App/Analytics/AnalyticsModel.h"

#include "App/ScreenKit/TransactionTint.h"
#include "Models/FinanceCategory.h"
#include "Platform/Calendar.h"
#include "Utilities/CurrencyFormatting.h"
#include "Utilities/FinanceCalculations.h"
#include "Utilities/Money.h"
#include "Views/Components/PaletteColors.h"

#include <algorithm>

AnalyticsModel::AnalyticsModel(QObject* parent)
    : ScreenModel(parent),
      m_transactions(queries().add<LiveRows<SpendingValues>>(
          [](RecordContext& context) { return std::make_unique<LiveRows<SpendingValues>>(context, SpendingValues::reading()); })),
      m_categories(this)
{
    connect(&queries(), &ScreenQueries::changed, this, &AnalyticsModel::scheduleRefresh);
    connect(this, &ScreenModel::contextChanged, this, &AnalyticsModel::scheduleRefresh);
    // The interval is built from the current time, so the figures can go out of date although no
    // record has changed.
    connect(&CalendarWatch::shared(), &CalendarWatch::changed, this, &AnalyticsModel::scheduleRefresh);
    refresh();
}

AnalyticsModel::~AnalyticsModel() = default;

// The period is set and announced before the refresh, because recompute() reads m_period. Unknown
// text and the current period cause neither a signal nor a new calculation.
void AnalyticsModel::setPeriod(const QString& rawValue)
{
    const auto period = WatchAnalyticsPeriods::fromRawValue(rawValue);
    if (!period || *period == m_period)
        return;
    m_period = *period;
    Q_EMIT periodChanged();
    refresh();
}

// The position in WatchAnalyticsPeriods::all, which is also the order of periodTitles(); year
// gives 2.
int AnalyticsModel::periodIndex() const
{
    const auto& all = WatchAnalyticsPeriods::all;
    return int(std::find(all.begin(), all.end(), m_period) - all.begin());
}

QStringList AnalyticsModel::periodTitles() const
{
    QStringList titles;
    for (WatchAnalyticsPeriod period : WatchAnalyticsPeriods::all)
        titles << WatchAnalyticsPeriods::title(period);
    return titles;
}

// Goes through the raw value so that setPeriod() stays the one place where the period changes.
void AnalyticsModel::choosePeriod(int index)
{
    if (index >= 0 && std::size_t(index) < WatchAnalyticsPeriods::all.size())
        setPeriod(WatchAnalyticsPeriods::rawValue(WatchAnalyticsPeriods::all[std::size_t(index)]));
}

void AnalyticsModel::recompute()
{
    const CurrencyContext& context = this->context();
    const QString& base = context.converter().base();
    const DateInterval interval = WatchAnalyticsPeriods::interval(m_period, Clock::now());
    static const std::vector<SpendingValues> none;
    const std::vector<SpendingValues>& rows = m_transactions ? m_transactions->rows() : none;

    m_summary = FinanceCalculations::summary(rows, interval, context);
    // Only the list is shortened. The expense in m_summary still includes the categories cut off
    // here, so the rows shown may add up to less.
    m_spending = shownSpending(FinanceCalculations::spendingByCategory(rows, interval, context));

    m_incomeText = formattedCurrency(m_summary.income, base);
    m_expenseText = formattedCurrency(m_summary.expense, base);
    // In cents, so that the difference of two amounts of cents stays exact.
    m_resultText = formattedCurrency(double(Money::cents(m_summary.income) - Money::cents(m_summary.expense)) / 100.0, base);
    m_savingsText = savingsText(savingsRate(m_summary));
    m_missingRateWarning = context.missingRateWarning(m_summary.missing).value_or(QString());

    std::vector<SpendingListModel::Entry> entries;
    // The first row is the measure for all bars. Calling front() is fine inside the loop, which
    // does not run for an empty list.
    for (const CategorySpending& row : m_spending) {
        const QString name = FinanceCategory::shownNameOf(row.name);
        entries.push_back({row.emoji.isEmpty() ? name : row.emoji + u' ' + name, formattedCurrency(row.amount, base),
                           barValue(row.amount, m_spending.front().amount),
                           PaletteColors::token(transactionTint(row.colorName, row.name))});
    }
    m_categories.setEntries(std::move(entries));
    Q_EMIT figuresChanged();
}

// Income 2000 and expense 2500 give (2000 − 2500) ÷ 2000 × 100 = −25. The early return also keeps
// a zero income from being divided by.
double AnalyticsModel::savingsRate(const FinancePeriodSummary& summary)
{
    if (summary.income <= 0)
        return 0;
    return (summary.income - summary.expense) / summary.income * 100.0;
}

QString AnalyticsModel::savingsText(double rate) { return formattedWholeNumber(rate) + u'%'; }

std::vector<CategorySpending> AnalyticsModel::shownSpending(std::vector<CategorySpending> spending)
{
    if (spending.size() > shownCategories)
        spending.resize(shownCategories);
    return spending;
}

// An amount of 50 against 200 gives 0.25. With a first amount of 0.4 the divisor is 1, so that
// row's bar stops at 0.4 instead of filling up; this also rules out division by zero. The clamp
// turns a negative amount into 0.
double AnalyticsModel::barValue(double amount, double firstAmount) { return std::clamp(amount / std::max(1.0, firstAmount), 0.0, 1.0); }
