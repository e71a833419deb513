#pragma once

#include "App/Budgets/BudgetLimitListModel.h"
#include "App/ScreenKit/Keypad.h"
#include "App/ScreenKit/ScreenModel.h"
#include "Models/CustomCategory.h"
#include "Models/FinanceCategory.h"
#include "Models/MonthlyBudget.h"
#include "Platform/DateInterval.h"
#include "Platform/RecordStore/LiveQuery.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUuid>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

// The limits of one month for every expense category at once. The limits are read once, when the
// editor opens, from the month's budgets; "Сохранить" writes the limits the user changed (updating,
// creating or deleting budgets, each deletion journaled first) and leaves the month's other budgets
// alone.
//
// A sync may change the month's budgets while the editor is open. Saving then works on what is
// there: a typed limit updates a budget that arrived meanwhile instead of doubling it, but a budget
// the editor never showed is never deleted, and a limit the user left as it was is not written back
// over what the sync brought.
//
// Several budgets of the month may carry one name (after a merge with the server): the field
// starts from the most recently changed of them, and saving keeps that one and deletes the others
// the editor showed, each journaled, so one budget per name remains.
class BudgetEditorModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The first instant of the month the limits are for, as the budgets screen computed it.
    Q_PROPERTY(QDateTime monthStart READ monthStart WRITE setMonthStart NOTIFY monthStartChanged)
    Q_PROPERTY(BudgetLimitListModel* fields READ fields CONSTANT)
    // The field the keypad types into, and what it shows.
    Q_PROPERTY(QString editingName READ editingName NOTIFY editingChanged)
    Q_PROPERTY(QString editingText READ editingText NOTIFY editingChanged)
    // Its keys type into the field being edited, and do nothing while none is.
    Q_PROPERTY(Keypad* keypad READ keypad CONSTANT)
    // Why the last save could not do everything; empty after a full save.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    explicit BudgetEditorModel(QObject* parent = nullptr);
    ~BudgetEditorModel() override;

    QDateTime monthStart() const;
    void setMonthStart(const QDateTime& start);
    BudgetLimitListModel* fields() { return &m_fields; }
    const QString& editingName() const { return m_editingName; }
    const QString& editingText() const { return m_keypad.entry().text(); }
    Keypad* keypad() { return &m_keypad; }
    const QString& problem() const { return m_problem; }

    // The built-in expense categories in order, then the custom ones that are not income, oldest
    // first; a name already listed is not listed again.
    static std::vector<FinanceCategory> categories(const std::vector<std::shared_ptr<CustomCategory>>& custom);
    // Of several budgets with one name, the one that stays: the most recently changed, the first
    // of them in the given order on equal times.
    static std::shared_ptr<MonthlyBudget> kept(const std::vector<std::shared_ptr<MonthlyBudget>>& sameName);

    // The limit of a category: 0 when there is none.
    Q_INVOKABLE double limit(const QString& name) const;
    // A negative value or one that is not a number is kept as 0.
    Q_INVOKABLE void setLimit(const QString& name, double value);

    // The keypad opens on a category's limit; the first key types a new one.
    Q_INVOKABLE void beginEditing(const QString& name);

    // Writes the limits. False when a budget could not be deleted because its journal entry could
    // not be stored: that budget stays, `problem` says so, and the editor stays open.
    Q_INVOKABLE bool save();

    void componentComplete() override;

Q_SIGNALS:
    void monthStartChanged();
    void editingChanged();
    void problemChanged();

protected:
    void storeAttached() override;

private:
    void typed();
    DateInterval month() const;
    // The budgets of the editor's month as the store holds them now.
    std::vector<std::shared_ptr<MonthlyBudget>> monthBudgets() const;
    void load();
    void updateFields();
    bool removeJournaled(const std::shared_ptr<MonthlyBudget>& budget);

    ScreenQueries::Handle<LiveQuery<CustomCategory>> m_customCategories;
    std::optional<Instant> m_monthStart;
    QHash<QString, double> m_limits;
    // The limits as the editor opened with them: a field still equal to its opening value was not changed.
    QHash<QString, double> m_openingLimits;
    QHash<QString, int> m_budgetCounts;
    // The budgets the editor opened with: only these may be deleted.
    QSet<QUuid> m_shown;
    bool m_loaded = false;
    bool m_complete = false;
    BudgetLimitListModel m_fields;
    QString m_editingName;
    Keypad m_keypad;
    QString m_problem;
};
