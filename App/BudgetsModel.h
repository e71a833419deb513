#pragma once

#include "App/BudgetListModel.h"
#include "App/ScreenModel.h"
#include "Models/MonthlyBudget.h"
#include "Models/SpendingValues.h"
#include "Platform/DateInterval.h"
#include "Platform/RecordStore/LiveQuery.h"
#include "Platform/RecordStore/LiveRows.h"

#include <QDateTime>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The budgets screen: this month's limits with what is spent of each, in the base currency. The
// spending comes from the plain values of the operations; everything follows the store and the
// currency context, once per event-loop turn in which any of them changed.
class BudgetsModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(BudgetListModel* budgets READ budgets CONSTANT)
    // True when no budget falls in this month ("Лимиты не заданы").
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY figuresChanged)
    // The first instant of this month, for the editor.
    Q_PROPERTY(QDateTime monthStart READ monthStart NOTIFY figuresChanged)

public:
    explicit BudgetsModel(QObject* parent = nullptr);
    ~BudgetsModel() override;

    BudgetListModel* budgets() { return &m_rows; }
    bool isEmpty() const { return m_rows.count() == 0; }
    QDateTime monthStart() const;

    // The budgets whose month starts within `month`, its start and its end both included, in the
    // given order.
    static std::vector<std::shared_ptr<MonthlyBudget>> current(const std::vector<std::shared_ptr<MonthlyBudget>>& budgets,
                                                               const DateInterval& month);
    // Spent ÷ limit on a 0-to-1 scale: 0 for a limit that is not above 0, at most 1.
    static double barValue(double spent, double limit);
    // Spent above a limit that is above zero.
    static bool isOverspent(const MonthlyBudget& budget, std::int64_t spentCents);
    // The categories of `current` spent above their limit, each counted once however many of its
    // budgets are exceeded; `spentCents` gives a category's spending by its exact name.
    static int overspentCount(const std::vector<std::shared_ptr<MonthlyBudget>>& current,
                              const std::function<std::int64_t(const QString&)>& spentCents);

Q_SIGNALS:
    void figuresChanged();

protected:
    void recompute() override;

private:
    ScreenQueries::Handle<LiveQuery<MonthlyBudget>> m_budgets;
    ScreenQueries::Handle<LiveRows<SpendingValues>> m_spending;
    BudgetListModel m_rows;
    DateInterval m_month{};
};
