#pragma once

#include "App/Budgets/BudgetListModel.h"
#include "App/ScreenKit/ScreenModel.h"
#include "Models/MonthlyBudget.h"
#include "Platform/DateInterval.h"
#include "Platform/RecordStore/LiveQuery.h"
#include "Platform/RecordStore/LiveRows.h"
#include "Utilities/SpendingValues.h"

#include <QDateTime>
#include <QtQml/qqmlregistration.h>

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

    // Spent ÷ limit on a 0-to-1 scale: 0 for a limit that is not above 0, at most 1.
    static double barValue(double spent, double limit);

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
