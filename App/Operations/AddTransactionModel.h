#pragma once

#include "App/ScreenKit/ChoiceListModel.h"
#include "App/ScreenKit/Keypad.h"
#include "App/ScreenKit/ScreenModel.h"
#include "Models/CustomCategory.h"
#include "Models/FinanceAccount.h"
#include "Models/FinanceCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/MonthlyBudget.h"
#include "Platform/DateInterval.h"
#include "Platform/RecordStore/LiveQuery.h"
#include "Utilities/BudgetUsage.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The add and edit operation form: its state, the choices it offers and the one write it makes.
// Without `transactionID` it creates an operation; with the id of a stored one it edits that.
class AddTransactionModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The `id` of the operation to edit, as UUID text; empty to create one.
    Q_PROPERTY(QString transactionID READ transactionID WRITE setTransactionID NOTIFY transactionIDChanged)

    Q_PROPERTY(bool isEditing READ isEditing NOTIFY formChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    // Kind and category stay as they are for a balance adjustment.
    Q_PROPERTY(bool isBalanceAdjustment READ isBalanceAdjustment NOTIFY formChanged)

    Q_PROPERTY(bool isIncome READ isIncome WRITE setIncome NOTIFY formChanged)
    Q_PROPERTY(QString amountText READ amountText NOTIFY formChanged)
    Q_PROPERTY(double amount READ amount WRITE setAmount NOTIFY formChanged)
    // The keypad of the amount: digits, the locale's decimal separator, and deleting the last character.
    Q_PROPERTY(Keypad* keypad READ keypad CONSTANT)
    // The typed amount with the locale's digit grouping, for the keypad's display.
    Q_PROPERTY(QString amountDisplay READ amountDisplay NOTIFY formChanged)
    // The amount as it will be saved, in the operation's currency; empty while nothing is typed.
    Q_PROPERTY(QString amountValue READ amountValue NOTIFY amountShownChanged)
    // What stands for an empty amount: zero in the operation's currency.
    Q_PROPERTY(QString amountPlaceholder READ amountPlaceholder NOTIFY amountShownChanged)
    Q_PROPERTY(QString categoryName READ categoryName WRITE setCategoryName NOTIFY formChanged)
    // The chosen category's name as the form shows it: a built-in one's in the language in force.
    Q_PROPERTY(QString categoryTitle READ categoryTitle NOTIFY formChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY formChanged)
    Q_PROPERTY(QString accountID READ accountID WRITE setAccountID NOTIFY formChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY formChanged)
    Q_PROPERTY(int dateYear READ dateYear NOTIFY formChanged)
    Q_PROPERTY(int dateMonth READ dateMonth NOTIFY formChanged)
    Q_PROPERTY(int dateDay READ dateDay NOTIFY formChanged)
    // 0 when the date is today, 1 when it is yesterday, -1 for any other day.
    Q_PROPERTY(int daysAgo READ daysAgo NOTIFY formChanged)
    // Short month names of the device locale, January first, for the date wheels.
    Q_PROPERTY(QStringList monthNames READ monthNames CONSTANT)

    Q_PROPERTY(bool showsAccounts READ showsAccounts NOTIFY choicesChanged)
    // The accounts' titles, "Без счёта" first; `chooseAccount` picks one.
    Q_PROPERTY(ChoiceListModel* accountChoices READ accountChoiceModel CONSTANT)
    Q_PROPERTY(int selectedAccountIndex READ selectedAccountIndex NOTIFY choicesChanged)
    Q_PROPERTY(QString accountTitle READ accountTitle NOTIFY choicesChanged)
    Q_PROPERTY(QString effectiveCurrency READ effectiveCurrency NOTIFY choicesChanged)
    // The categories' labels (emoji and name); `chooseCategory` picks one.
    Q_PROPERTY(ChoiceListModel* categories READ categoryModel CONSTANT)
    Q_PROPERTY(int selectedCategoryIndex READ selectedCategoryIndex NOTIFY choicesChanged)
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY choicesChanged)
    // The chosen category's badge: emoji, symbol and colour token.
    Q_PROPERTY(QString categoryEmoji READ categoryEmoji NOTIFY choicesChanged)
    Q_PROPERTY(QString categoryIcon READ categoryIcon NOTIFY choicesChanged)
    Q_PROPERTY(QString categoryTint READ categoryTint NOTIFY choicesChanged)

    // What this operation leaves of its category's limit this month; empty when it counts against none.
    Q_PROPERTY(QString budgetEffect READ budgetEffect NOTIFY budgetEffectChanged)
    Q_PROPERTY(bool budgetEffectIsOver READ budgetEffectIsOver NOTIFY budgetEffectChanged)

    Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)

public:
    struct AccountChoice {
        QString id;
        QString title;
        friend bool operator==(const AccountChoice&, const AccountChoice&) = default;
    };

    explicit AddTransactionModel(QObject* parent = nullptr);
    ~AddTransactionModel() override;

    const QString& transactionID() const { return m_transactionID; }
    void setTransactionID(const QString& id);

    bool isEditing() const { return m_record != nullptr; }
    QString title() const;
    bool isBalanceAdjustment() const { return m_record && m_record->isBalanceAdjustment(); }

    TransactionKind kind() const { return m_kind; }
    // A change by the user: the category goes back to the first built-in one of the new kind.
    void setKind(TransactionKind kind);
    bool isIncome() const { return m_kind == TransactionKind::income; }
    void setIncome(bool income) { setKind(income ? TransactionKind::income : TransactionKind::expense); }
    const QString& amountText() const { return m_keypad.entry().text(); }
    double amount() const { return m_amount; }
    void setAmount(double amount);
    Keypad* keypad() { return &m_keypad; }
    QString amountDisplay() const;
    QString amountValue() const;
    QString amountPlaceholder() const;
    const QString& categoryName() const { return m_categoryName; }
    void setCategoryName(const QString& name);
    const QString& note() const { return m_note; }
    void setNote(const QString& note);
    const QString& accountID() const { return m_accountID; }
    void setAccountID(const QString& id);
    Instant date() const { return m_date; }
    void setDateInstant(Instant date);
    QString dateText() const;
    int dateYear() const;
    int dateMonth() const;
    int dateDay() const;
    int daysAgo() const;
    QStringList monthNames() const;

    // The option at `index` of `accountChoices` or `categories`; nothing for an index out of range.
    Q_INVOKABLE void chooseAccount(int index);
    Q_INVOKABLE void chooseCategory(int index);
    // Moves the date to another day; the time of day stays.
    Q_INVOKABLE void setDay(int year, int month, int day);
    // Moves the date to today (0) or to a day that many days before it; the time of day stays.
    Q_INVOKABLE void chooseDaysAgo(int days);

    bool serverSupportsAccounts() const;
    bool showsAccounts() const;
    std::vector<AccountChoice> accountChoices() const;
    QString effectiveCurrency() const;
    std::vector<FinanceCategory> categories() const;
    bool canSave() const { return m_amount > 0; }
    // This month's limit of the chosen category and its spending once this operation is saved as the
    // form stands, counted as the budgets screen counts it; the edited operation counts once, as it
    // is now. Absent for income, a balance adjustment, a day outside this month, a category without
    // a limit, or an amount whose currency has no rate.
    std::optional<BudgetUsage> budgetUsage() const;
    // The account and own currency the operation is booked with: an edit keeps its currency while
    // its account stays.
    std::pair<std::optional<QString>, std::optional<QString>> booking() const;
    const QString& budgetEffect() const { return m_budgetEffect; }
    bool budgetEffectIsOver() const { return m_budgetEffectIsOver; }
    // The choice the pickers mark: the account ignoring case, the category by exact name; -1 for none.
    int selectedAccountIndex() const;
    QString accountTitle() const;
    int selectedCategoryIndex() const;
    QString categoryLabel() const;
    QString categoryTitle() const;
    QString categoryEmoji() const;
    QString categoryIcon() const;
    QString categoryTint() const;

    // Writes the operation. False when the rounded amount is not above zero: nothing is written and
    // the form stays open.
    Q_INVOKABLE bool save();

    const std::shared_ptr<FinanceTransaction>& record() const { return m_record; }
    ChoiceListModel* accountChoiceModel() { return &m_accountChoiceModel; }
    ChoiceListModel* categoryModel() { return &m_categoryModel; }

    void componentComplete() override;

Q_SIGNALS:
    void transactionIDChanged();
    void formChanged();
    void choicesChanged();
    void amountShownChanged();
    void budgetEffectChanged();

protected:
    void storeAttached() override;

private:
    void loadRecord();
    void resetForm();
    void amountTyped();
    void updateChoiceModels();
    std::optional<FinanceCategory> selectedCategory() const;
    void updateBudgetEffect();

    QString m_transactionID;
    std::shared_ptr<FinanceTransaction> m_record;
    ScreenQueries::Handle<LiveQuery<CustomCategory>> m_customCategories;
    ScreenQueries::Handle<LiveQuery<FinanceAccount>> m_accounts;
    ScreenQueries::Handle<LiveQuery<MonthlyBudget>> m_budgets;
    // This month's operations, and the month they were asked for.
    ScreenQueries::Handle<LiveQuery<FinanceTransaction>> m_monthOperations;
    DateInterval m_month{};

    TransactionKind m_kind = TransactionKind::expense;
    Keypad m_keypad;
    double m_amount = 0;
    QString m_categoryName;
    Instant m_date{};
    QString m_note;
    QString m_accountID;
    ChoiceListModel m_accountChoiceModel;
    ChoiceListModel m_categoryModel;
    QString m_budgetEffect;
    bool m_budgetEffectIsOver = false;
};
