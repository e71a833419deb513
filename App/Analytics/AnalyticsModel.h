#pragma once

#include "App/Analytics/SpendingListModel.h"
#include "App/Analytics/WatchAnalyticsPeriod.h"
#include "App/ScreenKit/ScreenModel.h"
#include "Platform/RecordStore/LiveRows.h"
#include "Utilities/CategorySpending.h"
#include "Utilities/FinancePeriodSummary.h"
#include "Utilities/SpendingValues.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The analytics screen: for the chosen period, income, expense, their difference and the savings
// rate in the base currency, and the spending of the largest categories with bars against the
// largest. The figures come from plain values of the operations and follow the store and the
// currency context, once per event-loop turn in which either changed.
class AnalyticsModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // "month", "threeMonths" or "year"; any other text leaves the period as it is.
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY periodChanged)
    Q_PROPERTY(int periodIndex READ periodIndex NOTIFY periodChanged)
    Q_PROPERTY(QString periodTitle READ periodTitle NOTIFY periodChanged)
    Q_PROPERTY(QStringList periodTitles READ periodTitles CONSTANT)

    Q_PROPERTY(QString incomeText READ incomeText NOTIFY figuresChanged)
    Q_PROPERTY(QString expenseText READ expenseText NOTIFY figuresChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY figuresChanged)
    // The savings rate as a whole number in the device locale, followed by "%".
    Q_PROPERTY(QString savingsText READ savingsText NOTIFY figuresChanged)
    // Empty when every currency of the period could be converted.
    Q_PROPERTY(QString missingRateWarning READ missingRateWarning NOTIFY figuresChanged)
    Q_PROPERTY(SpendingListModel* categories READ categories CONSTANT)

public:
    // A longer spending list shows only this many of its first rows.
    static constexpr std::size_t shownCategories = 6;

    explicit AnalyticsModel(QObject* parent = nullptr);
    ~AnalyticsModel() override;

    QString period() const { return WatchAnalyticsPeriods::rawValue(m_period); }
    void setPeriod(const QString& rawValue);
    WatchAnalyticsPeriod periodValue() const { return m_period; }
    int periodIndex() const;
    QString periodTitle() const { return WatchAnalyticsPeriods::title(m_period); }
    QStringList periodTitles() const;
    // The period at `index` of `periodTitles`; nothing for an index out of range.
    Q_INVOKABLE void choosePeriod(int index);

    const QString& incomeText() const { return m_incomeText; }
    const QString& expenseText() const { return m_expenseText; }
    const QString& resultText() const { return m_resultText; }
    const QString& savingsText() const { return m_savingsText; }
    const QString& missingRateWarning() const { return m_missingRateWarning; }
    SpendingListModel* categories() { return &m_categories; }

    const FinancePeriodSummary& summary() const { return m_summary; }
    // The spending rows shown, largest first.
    const std::vector<CategorySpending>& spending() const { return m_spending; }

    // (income − expense) ÷ income × 100 when there is income, else 0; negative when more went out.
    static double savingsRate(const FinancePeriodSummary& summary);
    static QString savingsText(double rate);
    // The first `shownCategories` of a list of 7 or more; a shorter list whole.
    static std::vector<CategorySpending> shownSpending(std::vector<CategorySpending> spending);
    // A row's share of the bar: its amount against the first row's, and never against less than 1.
    static double barValue(double amount, double firstAmount);

Q_SIGNALS:
    void periodChanged();
    void figuresChanged();

protected:
    void recompute() override;

private:
    ScreenQueries::Handle<LiveRows<SpendingValues>> m_transactions;
    WatchAnalyticsPeriod m_period = WatchAnalyticsPeriod::month;

    FinancePeriodSummary m_summary;
    std::vector<CategorySpending> m_spending;
    QString m_incomeText;
    QString m_expenseText;
    QString m_resultText;
    QString m_savingsText;
    QString m_missingRateWarning;
    SpendingListModel m_categories;
};
