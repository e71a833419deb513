/*
 * Drives the form that creates or edits a money operation and checks what it shows and what it
 * stores. A test seeds accounts, categories, budgets and rates into the shared context, opens a
 * form with open(), changes it through setters or the keypad, and usually ends with save() and a
 * look at the FinanceTransaction records. Seeds go in before the form opens, except where a test
 * is about the form following a later change, and then the event loop gets a turn before the
 * check. Expected stamps and dates are compared with Clock::now() exactly, so the tests depend on
 * a clock that moves when told to.
 */
#include "App/Operations/AddTransactionModel.h"
#include "App/ScreenKit/CurrencyContextProvider.h"
#include "Models/CustomCategory.h"
#include "Models/ExchangeRate.h"
#include "Models/FinanceAccount.h"
#include "Models/MonthlyBudget.h"
#include "Platform/Calendar.h"
#include "Platform/DeviceLocale.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/unit/App/AppTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QDateTime>
#include <QTimeZone>

namespace {

using Choice = AddTransactionModel::AccountChoice;

class AddTransactionModelTest : public MoscowScreenTest {
protected:
    // Returns the same object that was inserted, so a test can go on changing it through the
    // pointer. Archived state and sort order default to a plain live account.
    std::shared_ptr<FinanceAccount> addAccount(const QString& id, const QString& name, const QString& currency,
                                               bool archived = false, int sortOrder = 0)
    {
        auto account = std::make_shared<FinanceAccount>(id, Clock::now());
        account->setName(name);
        account->setCurrency(currency);
        account->setIsArchived(archived);
        account->setSortOrder(sortOrder);
        context().insert(account);
        return account;
    }

    // The creation time is set back by ageDays, which is what the oldest-first order of custom
    // categories is tested with. A larger number means an older category.
    std::shared_ptr<CustomCategory> addCategory(const QString& name, TransactionKind kind, const QString& emoji, int ageDays)
    {
        auto category = std::make_shared<CustomCategory>(QUuid::createUuid(), name, QStringLiteral("star.fill"), emoji,
                                                         QStringLiteral("teal"), kind, Clock::now() - std::chrono::hours(24 * ageDays),
                                                         Clock::now());
        context().insert(category);
        return category;
    }

    // The form as a screen opens it: for a new operation, or for `record`.
    std::unique_ptr<AddTransactionModel> open(ServerAccountStore& client, const std::shared_ptr<FinanceTransaction>& record = nullptr)
    {
        // Without a record the form never gets a transaction ID and stays in its mode for a new
        // operation; setting the ID is what turns it into an edit.
        auto form = attached<AddTransactionModel>(client);
        if (record)
            form->setTransactionID(record->id().toString());
        return form;
    }

    // Gives the event loop a turn before fetching. The fetch has no filter and no sort order, so
    // the tests read front() only where a single record exists.
    std::vector<std::shared_ptr<FinanceTransaction>> all()
    {
        finishEventLoopTurn();
        return context().fetch(FetchDescriptor<FinanceTransaction>{});
    }

    // Builds an existing operation with every optional detail filled in. Icon, emoji, colour, note
    // and payload are values a new form would not produce itself, so a save that rebuilt the
    // record instead of updating it would show up as a difference.
    std::shared_ptr<FinanceTransaction> stored(const QString& category, std::optional<QString> accountID,
                                               std::optional<QString> currency = std::nullopt)
    {
        auto record = addTransaction(40, Clock::now() - std::chrono::hours(50), TransactionKind::expense, category, currency);
        record->setAccountID(accountID);
        record->setCategoryIcon(QStringLiteral("tag.fill"));
        record->setCategoryEmoji(QStringLiteral("🧾"));
        record->setCategoryColorName(QStringLiteral("slate"));
        record->setNote(QStringLiteral("кофе"));
        record->setSyncID(record->id().toString(QUuid::WithoutBraces).toLower());
        record->setExtraPayload(QByteArray(R"({"tip":1})"));
        // The stamp lies 50 hours back so that a fresh stamp from save() can be told apart from
        // the old one.
        record->setSyncUpdatedAt(Clock::now() - std::chrono::hours(50));
        return record;
    }
};

TEST_F(AddTransactionModelTest, CreatesAnExpenseRoundedToCentsAndStampedForTheNextSync)
{
    auto form = open(account());
    EXPECT_FALSE(form->isEditing());
    EXPECT_EQ(form->title(), QStringLiteral("Операция"));
    EXPECT_EQ(form->categoryName(), QStringLiteral("Продукты"));
    // Nothing has been typed yet, so the amount is not above zero and saving is refused.
    EXPECT_FALSE(form->canSave());

    // Has a third fraction digit on purpose: 12.345 must be stored as 12.35, so rounding happens
    // on the way to the record and not just in the display.
    form->setAmount(12.345);
    form->setNote(QStringLiteral("хлеб"));
    ASSERT_TRUE(form->save());

    const auto records = all();
    ASSERT_EQ(records.size(), 1u);
    const FinanceTransaction& created = *records.front();
    EXPECT_EQ(created.amount(), 12.35);
    EXPECT_EQ(created.kindRawValue(), QStringLiteral("expense"));
    EXPECT_FALSE(created.isBalanceAdjustment());
    // The sync ID is derived from the record's own ID, in lower case and without braces. Both have
    // to name the same operation.
    EXPECT_EQ(created.syncID(), created.id().toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(created.syncUpdatedAt(), Clock::now());
    EXPECT_EQ(created.date(), Clock::now());
    EXPECT_EQ(created.note(), QStringLiteral("хлеб"));
    EXPECT_EQ(created.categoryName(), QStringLiteral("Продукты"));
    EXPECT_EQ(created.categoryIcon(), QStringLiteral("cart.fill"));
    EXPECT_EQ(created.categoryColorName(), QStringLiteral("orange"));
    // Absent values are stored as empty optionals, not as empty strings, and the checks here tell
    // the two apart.
    EXPECT_FALSE(created.accountID().has_value());
    EXPECT_FALSE(created.currency().has_value());
    EXPECT_FALSE(created.extraPayload().has_value());
}

TEST_F(AddTransactionModelTest, AnAmountThatRoundsToNothingWritesNothing)
{
    auto form = open(account());
    // 0.004 separates the two checks: canSave() sees an amount above zero and says yes, while
    // save() rounds it to 0.00 and refuses. For 0 and -5 both say no. A caller therefore has to
    // look at the result of save() even when canSave() was true.
    for (double amount : {0.004, 0.0, -5.0}) {
        form->setAmount(amount);
        EXPECT_EQ(form->canSave(), amount > 0) << amount;
        EXPECT_FALSE(form->save()) << amount;
    }
    EXPECT_TRUE(all().empty());
}

TEST_F(AddTransactionModelTest, ChangingTheKindStartsFromTheFirstBuiltInCategoryEachTime)
{
    auto form = open(account());
    // Picks a category that is not the first one, so that coming back to expenses shows whether
    // the old choice was remembered. It is not: each change of kind starts again from the first
    // built-in.
    form->setCategoryName(QStringLiteral("Транспорт"));

    form->setKind(TransactionKind::income);
    EXPECT_EQ(form->categoryName(), QStringLiteral("Зарплата"));
    form->setKind(TransactionKind::expense);
    EXPECT_EQ(form->categoryName(), QStringLiteral("Продукты"));
}

TEST_F(AddTransactionModelTest, CategoryChoicesAreTheKindsBuiltInsThenItsCustomOnesOldestFirst)
{
    // The younger category is inserted before the older one, 1 day against 9, so insertion order
    // alone would give the wrong list.
    auto coffee = addCategory(QStringLiteral("Кофе"), TransactionKind::expense, QStringLiteral("☕️"), 1);
    addCategory(QStringLiteral("Бонус"), TransactionKind::income, QString(), 3);
    auto odd = addCategory(QStringLiteral("Старое"), TransactionKind::expense, QString(), 9);
    // A raw kind the app does not know is treated as an expense, so this category still appears in
    // the expense list instead of vanishing from both.
    odd->setKindRawValue(QStringLiteral("refund"));
    auto form = open(account());

    QStringList names;
    for (const FinanceCategory& category : form->categories())
        names << category.name;
    const QStringList builtIn{QStringLiteral("Продукты"), QStringLiteral("Транспорт"), QStringLiteral("Дом"),
                              QStringLiteral("Развлечения"), QStringLiteral("Здоровье"), QStringLiteral("Покупки"),
                              QStringLiteral("Подписки"), QStringLiteral("Образование"), QStringLiteral("Другое")};
    EXPECT_EQ(names, (builtIn + QStringList{QStringLiteral("Старое"), QStringLiteral("Кофе")}));
    // The ID of a custom category is its UUID in upper case behind a prefix, unlike the lower-case
    // form used for sync IDs.
    EXPECT_EQ(form->categories().back().id, QStringLiteral("custom-") + coffee->id().toString(QUuid::WithoutBraces).toUpper());

    // Choosing by name is enough to bring along the emoji and colour of the custom category, which
    // are then copied into the saved operation.
    form->setCategoryName(QStringLiteral("Кофе"));
    EXPECT_EQ(form->categoryLabel(), QStringLiteral("☕️ Кофе"));
    form->setAmount(180);
    ASSERT_TRUE(form->save());
    EXPECT_EQ(all().front()->categoryEmoji(), QStringLiteral("☕️"));
    EXPECT_EQ(all().front()->categoryColorName(), QStringLiteral("teal"));
}

// One server and account situation, with what the form should show and store in it. The contract
// is the version the server reports, and a lower one than 2 switches off both the account rows and
// the stored currency.
struct AccountRowsCase {
    const char* name;
    bool signedIn;
    std::optional<qint64> contract;
    bool withAccount;
    bool showsAccounts;
    // What a new operation is stored with.
    std::optional<QString> currency;
};

class AccountRowsTest : public AddTransactionModelTest, public ::testing::WithParamInterface<AccountRowsCase> {};

// The two outcomes have different conditions. The rows need a signed-in user, contract 2 and an
// account; the currency needs just the first two, as the case without accounts shows by still
// storing EUR.
TEST_P(AccountRowsTest, ShowOnlyWhenTheServerSupportsAccountsAndThereIsOne)
{
    const AccountRowsCase& c = GetParam();
    if (c.withAccount)
        addAccount(QStringLiteral("acc-1"), QStringLiteral("Карта"), QStringLiteral("USD"));
    // The base currency differs from the account's USD, so the stored value reveals which of them
    // was used. It has to be in place before the form opens and saves.
    Preferences::standard().setString(CurrencyContextProvider::currencyCodeKey, QStringLiteral("EUR"));
    auto form = open(account(c.signedIn, c.contract));

    EXPECT_EQ(form->showsAccounts(), c.showsAccounts);
    form->setAmount(5);
    ASSERT_TRUE(form->save());
    EXPECT_EQ(all().front()->currency(), c.currency);
    // An existing account is not preselected: a new operation belongs to none until the user picks
    // one.
    EXPECT_FALSE(all().front()->accountID().has_value());
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Servers, AccountRowsTest,
    ::testing::Values(AccountRowsCase{"SignedOut", false, 2, true, false, std::nullopt},
                      AccountRowsCase{"ContractOne", true, 1, true, false, std::nullopt},
                      AccountRowsCase{"ContractTwoWithoutAccounts", true, 2, false, false, QStringLiteral("EUR")},
                      AccountRowsCase{"ContractTwoWithAnAccount", true, 2, true, true, QStringLiteral("EUR")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddTransactionModelTest, AccountChoicesDropArchivedOnesAndPutNoAccountFirst)
{
    // The two cards share sort order 1, so their names decide. The comparison ignores case and
    // reads digits as numbers, which puts "card 2" before "Card 10"; a plain string comparison
    // would reverse them. The archived account has the lowest sort order and would come near the
    // top if it were not dropped.
    addAccount(QStringLiteral("b"), QStringLiteral("Card 10"), QStringLiteral("RUB"), false, 1);
    addAccount(QStringLiteral("c"), QStringLiteral("card 2"), QStringLiteral("RUB"), false, 1);
    addAccount(QStringLiteral("d"), QStringLiteral("Вклад"), QStringLiteral("RUB"), true, 0);
    addAccount(QStringLiteral("e"), QStringLiteral("Наличные"), QStringLiteral("RUB"), false, 0);
    auto form = open(account(true, 2));

    EXPECT_EQ(form->accountChoices(),
              (std::vector<Choice>{{QString(), QStringLiteral("Без счёта")}, {QStringLiteral("e"), QStringLiteral("Наличные")},
                                   {QStringLiteral("c"), QStringLiteral("card 2")}, {QStringLiteral("b"), QStringLiteral("Card 10")}}));

    // The picker's list shows the same titles and chooses by position.
    QAbstractItemModelTester tester(form->accountChoiceModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Four rows: the entry for no account and the three live accounts. Positions count from 0 with
    // that first entry included, so position 2 is "c".
    ASSERT_EQ(form->accountChoiceModel()->count(), 4);
    EXPECT_EQ(form->accountChoiceModel()->data(form->accountChoiceModel()->index(2)).toString(), QStringLiteral("card 2"));
    form->chooseAccount(2);
    EXPECT_EQ(form->accountID(), QStringLiteral("c"));
    // A position past the end is ignored and the earlier choice stays.
    form->chooseAccount(9);
    EXPECT_EQ(form->accountID(), QStringLiteral("c"));
    // The list model follows accounts added while the form is open, once the event loop has had
    // its turn.
    addAccount(QStringLiteral("f"), QStringLiteral("Новый"), QStringLiteral("RUB"), false, 5);
    finishEventLoopTurn();
    EXPECT_EQ(form->accountChoiceModel()->count(), 5);
}

TEST_F(AddTransactionModelTest, EditingAnOperationOnADeletedAccountKeepsItsAccountAndCurrency)
{
    addAccount(QStringLiteral("live"), QStringLiteral("Карта"), QStringLiteral("RUB"));
    // No account has this ID, which is how an operation looks after its account was deleted. Its
    // currency is stored on the record, since there is no account left to ask.
    auto record = stored(QStringLiteral("Продукты"), QStringLiteral("GONE-1"), QStringLiteral("USD"));
    auto form = open(account(true, 2), record);

    EXPECT_TRUE(form->isEditing());
    EXPECT_EQ(form->title(), QStringLiteral("Изменить"));
    // The extra row at the end exists because the edited record points to it. Without it the
    // picker could not show the current choice, and saving might silently lose the link.
    EXPECT_EQ(form->accountChoices(),
              (std::vector<Choice>{{QString(), QStringLiteral("Без счёта")}, {QStringLiteral("live"), QStringLiteral("Карта")},
                                   {QStringLiteral("GONE-1"), QStringLiteral("Удалённый счёт")}}));
    EXPECT_EQ(form->accountTitle(), QStringLiteral("Удалённый счёт"));
    EXPECT_EQ(form->effectiveCurrency(), QStringLiteral("USD"));

    // Touches the amount alone, so a change in account or currency after save() would be a side
    // effect.
    form->setAmount(41);
    ASSERT_TRUE(form->save());

    EXPECT_EQ(record->accountID(), QStringLiteral("GONE-1"));
    EXPECT_EQ(record->currency(), QStringLiteral("USD"));
    EXPECT_EQ(record->amount(), 41);
}

TEST_F(AddTransactionModelTest, MovingAnOperationToNoAccountStoresTheBaseCurrency)
{
    addAccount(QStringLiteral("usd-card"), QStringLiteral("Доллары"), QStringLiteral("USD"));
    // The record has no currency of its own here, so the effective currency comes from the
    // account.
    auto record = stored(QStringLiteral("Продукты"), QStringLiteral("usd-card"));
    auto form = open(account(true, 2), record);
    EXPECT_EQ(form->effectiveCurrency(), QStringLiteral("USD"));

    // An empty ID stands for no account in the form. On saving it becomes an empty optional, and
    // the base currency is written out explicitly so that the amount does not keep being read as
    // dollars.
    form->setAccountID(QString());
    EXPECT_EQ(form->effectiveCurrency(), QStringLiteral("RUB"));
    ASSERT_TRUE(form->save());

    EXPECT_FALSE(record->accountID().has_value());
    EXPECT_EQ(record->currency(), QStringLiteral("RUB"));
}

TEST_F(AddTransactionModelTest, AccountIdsThatDifferOnlyInCaseAreOneAccount)
{
    addAccount(QStringLiteral("acc-a"), QStringLiteral("Евро"), QStringLiteral("EUR"));
    auto record = stored(QStringLiteral("Продукты"), QStringLiteral("ACC-A"));
    auto form = open(account(true, 2), record);

    // Just the entry for no account and the one account: a match that differs in case must not add
    // a row for a deleted account.
    EXPECT_EQ(form->accountChoices().size(), 2u);
    EXPECT_EQ(form->accountTitle(), QStringLiteral("Евро"));
    EXPECT_EQ(form->effectiveCurrency(), QStringLiteral("EUR"));

    // Choosing it from the list picks the account's own spelling: a different id, so it is written.
    form->setAccountID(QStringLiteral("acc-a"));
    EXPECT_EQ(form->effectiveCurrency(), QStringLiteral("EUR"));
    ASSERT_TRUE(form->save());
    EXPECT_EQ(record->accountID(), QStringLiteral("acc-a"));
    EXPECT_EQ(record->currency(), QStringLiteral("EUR"));
}

TEST_F(AddTransactionModelTest, AnEditedOperationKeepsItsDeletedCategoryAndWhatSavingLeavesAlone)
{
    // Neither a built-in nor a custom category has this name, so the record itself is the last
    // place that knows its icon, emoji and colour.
    auto record = stored(QStringLiteral("Чаевые"), std::nullopt);
    const QUuid id = record->id();
    const auto syncID = record->syncID();
    auto form = open(account(), record);

    // The form rebuilds the missing category from the record and puts it last. Its ID comes from
    // the operation, not from a category, so it cannot clash with a custom one.
    const FinanceCategory own = form->categories().back();
    EXPECT_EQ(own.id, QStringLiteral("archived-") + id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(own.name, QStringLiteral("Чаевые"));
    EXPECT_EQ(form->selectedCategoryIndex(), int(form->categories().size()) - 1);

    form->setNote(QStringLiteral("новая заметка"));
    ASSERT_TRUE(form->save());

    EXPECT_EQ(record->categoryName(), QStringLiteral("Чаевые"));
    EXPECT_EQ(record->categoryIcon(), QStringLiteral("tag.fill"));
    EXPECT_EQ(record->categoryEmoji(), QStringLiteral("🧾"));
    EXPECT_EQ(record->categoryColorName(), QStringLiteral("slate"));
    EXPECT_EQ(record->note(), QStringLiteral("новая заметка"));
    EXPECT_EQ(record->id(), id);
    EXPECT_EQ(record->syncID(), syncID);
    EXPECT_EQ(record->extraPayload(), QByteArray(R"({"tip":1})"));
    EXPECT_EQ(record->syncUpdatedAt(), Clock::now());
    // The edit updates the record in place and does not add a second one.
    EXPECT_EQ(all().size(), 1u);
}

TEST_F(AddTransactionModelTest, ABalanceAdjustmentStaysOneAndAnUnknownCategoryFallsBack)
{
    auto record = stored(QStringLiteral("Корректировка"), std::nullopt);
    record->setIsBalanceAdjustment(true);
    // Overrides the expense kind that stored() sets, so the fallback below has to use the income
    // list.
    record->setKindRawValue(QStringLiteral("income"));
    auto form = open(account(), record);
    EXPECT_TRUE(form->isBalanceAdjustment());
    EXPECT_TRUE(form->isIncome());

    // A name that is not in the current list is replaced by the first built-in category of the
    // operation's kind, here the first income one. The adjustment flag has no part in that and
    // must survive.
    form->setCategoryName(QStringLiteral("Нет такой"));
    form->setAmount(10);
    ASSERT_TRUE(form->save());

    EXPECT_TRUE(record->isBalanceAdjustment());
    EXPECT_EQ(record->kindRawValue(), QStringLiteral("income"));
    EXPECT_EQ(record->categoryName(), QStringLiteral("Зарплата"));
}

TEST_F(AddTransactionModelTest, TheKeypadFollowsTheLocalesDecimalSeparator)
{
    // Each row types its keys into an empty form. In ".5<<7" the two deletions take back the 5 and
    // the separator, so 7 stands alone. In "007..1" the leading zeros and the second separator are
    // dropped, giving 7,1. In "99<<<" the third deletion meets an empty text and does nothing.
    struct Step {
        const char* locale;
        const char* keys;
        const char* text;
        double amount;
    };
    // Cents are the finest step: a third fraction digit is not taken.
    for (const Step& step : {Step{"ru_RU", "12.345", "12,34", 12.34}, Step{"en_US", "0.5", "0.5", 0.5},
                             Step{"ru_RU", ".5<<7", "7", 7}, Step{"de_DE", "007..1", "7,1", 7.1},
                             Step{"en_US", "99<<<", "", 0}}) {
        DeviceLocale::setForTesting(QString::fromLatin1(step.locale));
        // A new form for each row, opened after the locale is set, so no typed text or separator
        // carries over from the row before.
        auto form = open(account());
        for (const char* key = step.keys; *key; ++key) {
            // In the key strings a dot means the separator key in every locale and "<" means
            // delete; the form decides which character the separator becomes.
            if (*key == '.')
                form->keypad()->typeSeparator();
            else if (*key == '<')
                form->keypad()->deleteBackward();
            else
                form->keypad()->typeDigit(*key - '0');
        }
        EXPECT_EQ(form->amountText(), QString::fromUtf8(step.text)) << step.keys;
        EXPECT_DOUBLE_EQ(form->amount(), step.amount) << step.keys;
    }
}

TEST_F(AddTransactionModelTest, TheKeypadDisplayGroupsDigitsAsTheLocaleWrites)
{
    // The display is checked apart from the plain text because it adds grouping. Russian groups
    // with a no-break space, a separator just typed stays visible as in "1,234.", three digits get
    // no group mark, and a number begun with the separator gets a leading zero.
    struct Step {
        const char* locale;
        const char* keys;
        const char* display;
    };
    for (const Step& step : {Step{"ru_RU", "1234567.5", "1\u00a0234\u00a0567,5"}, Step{"en_US", "1234.", "1,234."},
                             Step{"de_DE", "999", "999"}, Step{"ru_RU", ".05", "0,05"}}) {
        DeviceLocale::setForTesting(QString::fromLatin1(step.locale));
        auto form = open(account());
        for (const char* key = step.keys; *key; ++key) {
            if (*key == '.')
                form->keypad()->typeSeparator();
            else
                form->keypad()->typeDigit(*key - '0');
        }
        EXPECT_EQ(form->amountDisplay(), QString::fromUtf8(step.display)) << step.keys;
    }
}

TEST_F(AddTransactionModelTest, TheDatePickerChangesTheDayAndKeepsTheTimeOfDay)
{
    const QTimeZone zone("Europe/Moscow");
    auto record = stored(QStringLiteral("Продукты"), std::nullopt);
    // The 250 microseconds are finer than QDateTime can hold. They would be lost if the new date
    // were rebuilt from a QDateTime alone.
    record->setDate(Instants::fromMillis(QDateTime(QDate(2024, 5, 31), QTime(23, 15, 7), zone).toMSecsSinceEpoch())
                    + std::chrono::microseconds(250));
    auto form = open(account(), record);
    EXPECT_EQ(form->dateText(), QStringLiteral("31 мая 2024"));

    // February 2024 has 29 days, so day 31 is cut to the last day of the month instead of running
    // over into March.
    form->setDay(2024, 2, 31);

    EXPECT_EQ(form->date(), Instants::fromMillis(QDateTime(QDate(2024, 2, 29), QTime(23, 15, 7), zone).toMSecsSinceEpoch())
                                + std::chrono::microseconds(250));
    ASSERT_TRUE(form->save());
    EXPECT_EQ(record->date(), form->date());
}

// The budget line: this month's limit of the chosen category against its spending with this operation.
class BudgetEffectTest : public AddTransactionModelTest {
protected:
    // Of the spending seeded here 2,000 + 1,000 = 3,000 counts towards the 5,000 limit. The 9,000
    // falls one second before the month, the 400 is income and the 600 is a balance adjustment, so
    // a filter that let one of them in would shift every expected amount.
    void SetUp() override
    {
        AddTransactionModelTest::SetUp();
        addBudget(QStringLiteral("Продукты"), 5000);
        addBudget(QStringLiteral("Дом"), 0);
        // Thirty days before 1 May is 1 April, so this category has a limit in April and none in
        // May.
        addBudget(QStringLiteral("Кафе"), 100, may - std::chrono::hours(24 * 30));
        // The clock must stand at least 30 hours into May, or this spending would fall into April
        // and the sums would no longer fit.
        spentEarlier = addTransaction(2000, Clock::now() - std::chrono::hours(30), TransactionKind::expense, QStringLiteral("Продукты"));
        addTransaction(1000, Clock::now() - std::chrono::hours(5), TransactionKind::expense, QStringLiteral("Продукты"));
        addTransaction(9000, may - std::chrono::seconds(1), TransactionKind::expense, QStringLiteral("Продукты"));
        addTransaction(400, Clock::now() - std::chrono::hours(5), TransactionKind::income, QStringLiteral("Продукты"));
        auto adjustment = addTransaction(600, Clock::now() - std::chrono::hours(5), TransactionKind::expense, QStringLiteral("Продукты"));
        adjustment->setIsBalanceAdjustment(true);
        auto rate = std::make_shared<ExchangeRate>(QStringLiteral("rate-usd"), Clock::now());
        rate->setFrom(QStringLiteral("USD"));
        rate->setTo(QStringLiteral("RUB"));
        rate->setRate(QStringLiteral("90.5"));
        rate->setDate(Clock::now() - std::chrono::hours(1));
        context().insert(rate);
        addAccount(QStringLiteral("acc-usd"), QStringLiteral("Доллары"), QStringLiteral("USD"));
        // This currency deliberately gets no exchange rate, for the case where the amount cannot
        // be converted.
        addAccount(QStringLiteral("acc-eur"), QStringLiteral("Евро"), QStringLiteral("EUR"));
    }

    void addBudget(const QString& name, double limit, Instant monthStart = may)
    {
        auto budget = std::make_shared<MonthlyBudget>(QUuid::createUuid(), name, QStringLiteral("cart.fill"), QString(), limit,
                                                      monthStart, Clock::now());
        context().insert(budget);
    }

    // Amounts as the locale writes them, with no-break spaces.
    static QString money(const char* text) { return QString::fromUtf8(text).replace(u' ', u'\u00a0'); }
    // The no-break spaces go into the amounts alone; the words around them keep ordinary spaces,
    // so the whole sentence must not be passed through money().
    static QString remains(const char* left, const char* limit)
    {
        return QStringLiteral("Останется ") + money(left) + QStringLiteral(" из ") + money(limit);
    }
    static QString exceeded(const char* by) { return QStringLiteral("Превышение ") + money(by); }

    // 1 May 2024, 00:00 in Moscow.
    static constexpr Instant may = Instant(std::chrono::seconds(1714510800));
    // Kept so that a test can open this very operation for editing and see that its old amount is
    // not counted twice.
    std::shared_ptr<FinanceTransaction> spentEarlier;
};

TEST_F(BudgetEffectTest, ShowsWhatStaysOfTheLimitOrHowFarItIsExceeded)
{
    // The expected line is 5,000 - 3,000 less the new amount: 750 leaves 1,250, while 2,350
    // exceeds the limit by 350. Reaching the limit exactly still counts as staying within it. An
    // empty effect means that no line is shown, which also covers a limit of 0, a missing rate,
    // income and a date outside the current month.
    struct Case {
        const char* what;
        bool income;
        const char* category;
        double amount;
        QString accountID;
        Instant date;
        QString effect;
        bool over;
    };
    const Instant today = Clock::now();
    // 3,000 of the 5,000 are spent this month already.
    const Case cases[] = {
        {"no limit", false, "Транспорт", 100, {}, today, {}, false},
        {"a limit of 0", false, "Дом", 100, {}, today, {}, false},
        {"last month's limit only", false, "Кафе", 100, {}, today, {}, false},
        {"nothing typed", false, "Продукты", 0, {}, today, remains("2 000 ₽", "5 000 ₽"), false},
        {"under", false, "Продукты", 750, {}, today, remains("1 250 ₽", "5 000 ₽"), false},
        {"exactly the limit", false, "Продукты", 2000, {}, today, remains("0 ₽", "5 000 ₽"), false},
        {"over", false, "Продукты", 2350, {}, today, exceeded("350 ₽"), true},
        {"a cent over", false, "Продукты", 2000.01, {}, today, exceeded("0,01 ₽"), true},
        // 10.01 dollars at 90.5 are 905.905 roubles, booked as 905.91.
        {"dollars", false, "Продукты", 10.01, QStringLiteral("acc-usd"), today,
         remains("1 094,09 ₽", "5 000 ₽"), false},
        {"a currency without a rate", false, "Продукты", 10, QStringLiteral("acc-eur"), today, {}, false},
        {"income", true, "Продукты", 100, {}, today, {}, false},
        {"a day of last month", false, "Продукты", 100, {}, may - std::chrono::hours(1), {}, false},
    };
    ServerAccountStore& client = account(true, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = open(client);
        // The kind has to be set before the category, because a change of kind goes back to the
        // first built-in category and would discard a name chosen earlier.
        form->setIncome(c.income);
        form->setCategoryName(QString::fromUtf8(c.category));
        form->setAccountID(c.accountID);
        form->setDateInstant(c.date);
        form->setAmount(c.amount);

        EXPECT_EQ(form->budgetEffect(), c.effect);
        EXPECT_EQ(form->budgetEffectIsOver(), c.over);
    }
}

TEST_F(BudgetEffectTest, AnEditedOperationCountsOnceAtItsNewAmount)
{
    // The edited operation's stored 2,000 is left out of the month's spending and its amount in
    // the form is counted instead, so 1,000 of other spending remains. The keys turn 2000 into
    // 200, 2005 and 20050, which gives 3,800 and 1,995 left and then 1,000 + 20,050 - 5,000 =
    // 16,050 over.
    auto form = open(account(), spentEarlier);
    QSignalSpy changes(form.get(), &AddTransactionModel::budgetEffectChanged);

    EXPECT_EQ(form->budgetEffect(), remains("2 000 ₽", "5 000 ₽"));

    form->keypad()->deleteBackward();
    EXPECT_EQ(form->budgetEffect(), remains("3 800 ₽", "5 000 ₽"));
    form->keypad()->typeDigit(5);
    EXPECT_EQ(form->budgetEffect(), remains("1 995 ₽", "5 000 ₽"));
    form->keypad()->typeDigit(0);
    EXPECT_EQ(form->budgetEffect(), exceeded("16 050 ₽"));
    EXPECT_TRUE(form->budgetEffectIsOver());
    // One signal for each of the three key presses; the spy was attached after the form had
    // opened, so loading is not counted.
    EXPECT_EQ(changes.count(), 3);

    form->setCategoryName(QStringLiteral("Транспорт"));
    EXPECT_TRUE(form->budgetEffect().isEmpty());
}

TEST_F(BudgetEffectTest, FollowsALimitSetWhileTheFormIsOpen)
{
    auto form = open(account());
    form->setCategoryName(QStringLiteral("Транспорт"));
    form->setAmount(80);
    ASSERT_TRUE(form->budgetEffect().isEmpty());

    // The limit arrives after the form has already worked out that there is none. With 80 typed
    // and nothing else spent, 80 - 50 = 30 is over.
    addBudget(QStringLiteral("Транспорт"), 50);
    finishEventLoopTurn();

    EXPECT_EQ(form->budgetEffect(), exceeded("30 ₽"));
}


// Turns a wall-clock time in the named zone into an instant, independently of the device zone.
// Where the clock was set back and the time occurs twice, Qt picks which of the two is meant.
Instant localTime(const char* zone, int year, int month, int day, int hour, int minute, int second = 0)
{
    return Instants::fromMillis(QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(zone)).toMSecsSinceEpoch());
}

// "Сегодня" and "Вчера": which one the date is, and where a press moves it, in the device zone.
struct DayButtonCase {
    const char* name;
    const char* zone;
    Instant now;
    Instant date;
    // Counts local calendar days back from now, 0 for today and 1 for yesterday; press uses the
    // same numbers.
    int daysAgoBefore;
    int press;
    Instant moved;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of DayButtonCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const DayButtonCase& c, std::ostream* out) { *out << c.name; }

class DayButtonTest : public AddTransactionModelTest, public ::testing::WithParamInterface<DayButtonCase> {};

TEST_P(DayButtonTest, TodayAndYesterdayAreTheDevicesLocalDays)
{
    const DayButtonCase& c = GetParam();
    // Zone and clock are both set before the form opens, so it never works out a day from the
    // settings of another test.
    ScopedTimeZone device(c.zone);
    Clock::setNowForTesting(c.now);
    auto form = open(account());
    form->setDateInstant(c.date);

    EXPECT_EQ(form->daysAgo(), c.daysAgoBefore);
    form->chooseDaysAgo(c.press);

    EXPECT_EQ(form->date(), c.moved);
    // After the move the form must recognise the day it has just chosen, even where that day was
    // shortened or a neighbour was skipped.
    EXPECT_EQ(form->daysAgo(), c.press);
}

// A press changes the local day and keeps the wall-clock time, even if that leads past now:
// pressing today at 00:00 on 1 June moves 23:59 of 31 May to 23:59 of 1 June. Subtracting 24 hours
// would fail where days have other lengths. In Santiago the skipped 00:30 moves on by the missing
// hour to 01:30, and in Apia the 29th counts as one day before the 31st although the numbers
// differ by two.
INSTANTIATE_TEST_SUITE_P(
    Zones, DayButtonTest,
    ::testing::Values(
        DayButtonCase{"moscowJustPastMidnight", "Europe/Moscow", localTime("Europe/Moscow", 2024, 6, 1, 0, 0),
                      localTime("Europe/Moscow", 2024, 5, 31, 23, 59), 1, 0, localTime("Europe/Moscow", 2024, 6, 1, 23, 59)},
        DayButtonCase{"moscowYesterdayIsLastMonth", "Europe/Moscow", localTime("Europe/Moscow", 2024, 6, 1, 0, 0),
                      localTime("Europe/Moscow", 2024, 6, 1, 0, 0), 0, 1, localTime("Europe/Moscow", 2024, 5, 31, 0, 0)},
        DayButtonCase{"utcNewYear", "UTC", localTime("UTC", 2025, 1, 1, 0, 0), localTime("UTC", 2024, 12, 31, 23, 59, 59), 1, 0,
                      localTime("UTC", 2025, 1, 1, 23, 59, 59)},
        // 00:30 did not exist on 11 September 2022 in Santiago (00:00 became 01:00).
        DayButtonCase{"santiagoYesterdayAtASkippedTime", "America/Santiago", localTime("America/Santiago", 2022, 9, 12, 10, 0),
                      localTime("America/Santiago", 2022, 9, 12, 0, 30), 0, 1, localTime("America/Santiago", 2022, 9, 11, 1, 30)},
        DayButtonCase{"santiagoTodayAfterTheDoubledHour", "America/Santiago", localTime("America/Santiago", 2023, 4, 2, 10, 0),
                      localTime("America/Santiago", 2023, 4, 1, 23, 30), 1, 0, localTime("America/Santiago", 2023, 4, 2, 23, 30)},
        // Samoa went from 29 to 31 December 2011: the day before the 31st was the 29th.
        DayButtonCase{"apiaYesterdayWasThe29th", "Pacific/Apia", localTime("Pacific/Apia", 2011, 12, 31, 9, 0),
                      localTime("Pacific/Apia", 2011, 12, 31, 8, 0), 0, 1, localTime("Pacific/Apia", 2011, 12, 29, 8, 0)},
        DayButtonCase{"apiaThe29thIsYesterday", "Pacific/Apia", localTime("Pacific/Apia", 2011, 12, 31, 9, 0),
                      localTime("Pacific/Apia", 2011, 12, 29, 18, 0), 1, 0, localTime("Pacific/Apia", 2011, 12, 31, 18, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddTransactionModelTest, AnOpenFormFollowsMidnightAndTheMonthsLimits)
{
    ScopedTimeZone device("Europe/Moscow");
    // One second before June in Moscow, so the two-second step further down crosses both a day and
    // a month.
    Clock::setNowForTesting(localTime("Europe/Moscow", 2024, 5, 31, 23, 59, 59));
    // The shared watch's last look was another test's moment.
    CalendarWatch::shared().check();
    auto june = std::make_shared<MonthlyBudget>(QUuid::createUuid(), QStringLiteral("Продукты"), QStringLiteral("cart.fill"), QString(),
                                                1000, localTime("Europe/Moscow", 2024, 6, 1, 0, 0), Clock::now());
    context().insert(june);
    auto form = open(account());
    form->setCategoryName(QStringLiteral("Продукты"));
    form->setAmount(300);
    // Half a minute into June, which is still tomorrow at this point. The same date becomes today
    // without being edited.
    form->setDateInstant(localTime("Europe/Moscow", 2024, 6, 1, 0, 0, 30));
    finishEventLoopTurn();
    ASSERT_TRUE(form->budgetEffect().isEmpty()) << "a June day is not in May";
    QSignalSpy formChanged(form.get(), &AddTransactionModel::formChanged);

    Clock::advanceForTesting(std::chrono::seconds(2));
    // Asks the watch to look at the clock now; moving the test clock does not by itself tell the
    // form that the day has changed.
    CalendarWatch::shared().check();
    finishEventLoopTurn();

    // A lower bound, because the number of signals at midnight is not part of what is promised.
    EXPECT_GE(formChanged.count(), 1) << "the day buttons are read again";
    EXPECT_EQ(form->daysAgo(), 0);
    EXPECT_FALSE(form->budgetEffect().isEmpty()) << "June's limit counts from June's first instant";
}

TEST_F(AddTransactionModelTest, AnEditOfAChangeStampedAheadOfThisClockIsStampedAfterIt)
{
    auto ahead = stored(QStringLiteral("Продукты"), std::nullopt);
    // Stands for a change that came from a device whose clock runs an hour ahead. Stamping the
    // edit with the local time would make it look older than the version it replaces.
    const Instant pulledStamp = Clock::now() + std::chrono::hours(1);
    ahead->setSyncUpdatedAt(pulledStamp);
    auto behind = stored(QStringLiteral("Дом"), std::nullopt);
    behind->setSyncUpdatedAt(Clock::now() - std::chrono::hours(1));

    auto first = open(account(), ahead);
    first->setNote(QStringLiteral("исправлено"));
    ASSERT_TRUE(first->save());
    auto second = open(account(), behind);
    second->setNote(QStringLiteral("тоже"));
    ASSERT_TRUE(second->save());

    // The new stamp is the later of the current time and the old stamp plus one millisecond. Here
    // the old stamp wins; for the other record, an hour behind, the current time does.
    EXPECT_EQ(ahead->syncUpdatedAt(), pulledStamp + std::chrono::milliseconds(1)) << "the edit stays the later write";
    EXPECT_EQ(behind->syncUpdatedAt(), Clock::now());
}

} // namespace
