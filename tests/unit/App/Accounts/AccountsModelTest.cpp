/*
 * Checks AccountsModel against a store filled by hand: which rows it shows, in what order and with
 * what balances, and which total and rate warning go with them. A test inserts records through the
 * add helpers, builds the model with open(), then compares rows and texts with literals in Russian
 * format. The model and the currency provider are given the same store, so a rate added there can
 * change the total. After a change to an open model, finishEventLoopTurn() has to run before the
 * new figures are read.
 */
#include "App/Accounts/AccountsModel.h"
#include "App/ScreenKit/CurrencyContextProvider.h"
#include "Models/ExchangeRate.h"
#include "Models/FinanceAccount.h"
#include "Models/FinanceTransfer.h"
#include "Platform/DeviceLocale.h"
#include "tests/unit/App/AppTestSupport.h"

#include <QAbstractItemModelTester>

namespace {

class AccountsModelTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // The base goes first because the store used below belongs to it.
        ScreenTest::SetUp();
        // The expected texts have a decimal comma, as in 749,50, and must not depend on the locale
        // of the machine that runs the tests.
        DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
        provider.setStore(store.get());
    }
    void TearDown() override
    {
        // The override is static state; left in place it would carry over into later tests of the
        // same process.
        DeviceLocale::setForTesting(std::nullopt);
        ScreenTest::TearDown();
    }

    // Call it after the records a test starts with are inserted. The first event loop turn deals
    // with those inserts before the model exists, so changes made later can be observed on their
    // own. The environment is complete before componentComplete(), in the order a QML engine would
    // use: properties first, completion last.
    std::unique_ptr<AccountsModel> open()
    {
        finishEventLoopTurn();
        auto model = std::make_unique<AccountsModel>();
        // Attached before the model has its environment, so the first filling of the rows is
        // checked too. In Fatal mode a breach of the item model rules, such as a wrong insert
        // signal, aborts the run instead of being logged.
        tester = std::make_unique<QAbstractItemModelTester>(model->rowModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        environment.setStore(store.get());
        environment.setCurrencyContext(&provider);
        model->setEnvironment(&environment);
        model->componentComplete();
        return model;
    }

    // Returns the same object that went into the store, so a test can edit or remove the account
    // later and watch the model follow.
    std::shared_ptr<FinanceAccount> addAccount(const QString& id, const QString& name, const QString& currency = QStringLiteral("RUB"),
                                               std::int64_t sortOrder = 0, bool archived = false)
    {
        auto account = std::make_shared<FinanceAccount>(id, Clock::now());
        account->setName(name);
        account->setCurrency(currency);
        account->setSortOrder(sortOrder);
        account->setIsArchived(archived);
        account->setColorName(QStringLiteral("orange"));
        account->setIcon(QStringLiteral("banknote.fill"));
        context().insert(account);
        return account;
    }

    // The amount is a magnitude; the direction comes from kind. No accountID means the operation
    // belongs to no account, while an empty string is an id like others. Without a currency the
    // amount counts in the account's currency, or in the base currency if there is no account.
    void addOperation(double amount, TransactionKind kind, std::optional<QString> accountID, std::optional<QString> currency = std::nullopt)
    {
        context().insert(std::make_shared<FinanceTransaction>(QUuid::createUuid(), amount, Clock::now(), QString(),
                                                              QStringLiteral("Продукты"), QStringLiteral("cart.fill"), QString(),
                                                              QStringLiteral("auto"), false, kind, std::move(accountID),
                                                              std::move(currency), Clock::now()));
    }

    // The amount leaves the first account. A toAmount, if given, is what the second one receives,
    // which lets the two sides differ when their currencies do.
    void addTransfer(const QString& from, const QString& to, double amount, std::optional<double> toAmount = std::nullopt)
    {
        auto transfer = std::make_shared<FinanceTransfer>(QUuid::createUuid().toString(QUuid::WithoutBraces), Clock::now());
        transfer->setFromAccountID(from);
        transfer->setToAccountID(to);
        transfer->setAmount(amount);
        transfer->setToAmount(toAmount);
        transfer->setDate(Clock::now());
        context().insert(transfer);
    }

    // Quotes one unit of a currency in RUB, as decimal text. The date lies an hour back, so the
    // quote is already in the past when the model looks for it.
    void addRate(const QString& from, const QString& rate)
    {
        auto quote = std::make_shared<ExchangeRate>(QUuid::createUuid().toString(QUuid::WithoutBraces), Clock::now());
        quote->setFrom(from);
        quote->setTo(QStringLiteral("RUB"));
        quote->setRate(rate);
        quote->setDate(Clock::now() - std::chrono::hours(1));
        context().insert(quote);
    }

    static QStringList titles(const AccountsModel& model)
    {
        QStringList list;
        for (const auto& row : model.rows())
            list << row.title;
        return list;
    }

    // A member because the environment receives its address; the models are locals of the tests
    // and are gone before the fixture is.
    CurrencyContextProvider provider;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(AccountsModelTest, AnEmptyStoreShowsZeroNoWarningAndNoRows)
{
    auto model = open();

    EXPECT_EQ(model->baseCurrency(), QStringLiteral("RUB"));
    // Number and sign are joined by a no-break space (U+00A0); an ordinary space would fail the
    // comparison.
    EXPECT_EQ(model->totalText(), QStringLiteral("0\u00a0₽"));
    EXPECT_EQ(model->missingRateWarning(), QString());
    EXPECT_FALSE(model->hasAccounts());
    EXPECT_EQ(model->rowModel()->rowCount(), 0);
}

// Four accounts share sort order 1, so their names decide. Comparing plain text would put "Карта
// 10" before "карта 2", because the character 1 comes before 2; by value the order is 2, 3, 10,
// whatever the case of the letters.
TEST_F(AccountsModelTest, AccountsFollowTheirSortOrderThenNamesWithNumbersByValueAndCaseIgnored)
{
    addAccount(QStringLiteral("a1"), QStringLiteral("Карта 10"), QStringLiteral("RUB"), 1);
    addAccount(QStringLiteral("a2"), QStringLiteral("карта 2"), QStringLiteral("RUB"), 1);
    addAccount(QStringLiteral("a3"), QStringLiteral("Вклад"), QStringLiteral("RUB"), 2, true);
    addAccount(QStringLiteral("a4"), QStringLiteral("Наличные"), QStringLiteral("RUB"), 0);
    addAccount(QStringLiteral("a5"), QStringLiteral("КАРТА 3"), QStringLiteral("RUB"), 1);
    addAccount(QStringLiteral("a6"), QStringLiteral("Бонусы"), QStringLiteral("RUB"), 1);

    auto model = open();

    EXPECT_TRUE(model->hasAccounts());
    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("Наличные"), QStringLiteral("Бонусы"), QStringLiteral("карта 2"),
                                           QStringLiteral("КАРТА 3"), QStringLiteral("Карта 10"), QStringLiteral("Вклад (архив)")}));
    const auto& row = model->rows().front();
    EXPECT_EQ(row.symbol, QStringLiteral("banknote.fill"));
    EXPECT_EQ(row.tint, QStringLiteral("orange"));
    // Reads the last row through the item model as well, since that is the way a view gets it;
    // index 5 is the archived account with sort order 2.
    EXPECT_EQ(model->rowModel()->data(model->rowModel()->index(5), BalanceRowListModel::TitleRole).toString(),
              QStringLiteral("Вклад (архив)"));
}

struct BalanceCase {
    // Becomes part of the test's name, so it must be unique in the suite and made of letters,
    // digits or underscores.
    const char* name;
    // Operations on the account: signed amounts, income above zero.
    std::vector<double> operations;
    // Transfers out of (below zero) or into the account from the other one.
    std::vector<double> transfers;
    const char* currency;
    // Hundredths of the currency unit, with the sign: 749.50 is 74950.
    std::int64_t cents;
    const char16_t* text;
};

class AccountBalanceTest : public AccountsModelTest, public ::testing::WithParamInterface<BalanceCase> {};

// The row's amount is unconverted, in the account's own currency, and only a balance below zero is
// marked as negative (the expense colour); zero reads like a positive one.
TEST_P(AccountBalanceTest, ShowsTheBalanceInTheAccountsOwnCurrency)
{
    const BalanceCase& c = GetParam();
    // Present to prove that it is not applied: converted at 90, the 70.25 dollars of the transfer
    // case would read as 6322.50 roubles.
    addRate(QStringLiteral("USD"), QStringLiteral("90"));
    // Stored as "ACC-1" while the operations and outgoing transfers below say "acc-1": ids have to
    // match regardless of case, or the balances would miss them.
    addAccount(QStringLiteral("ACC-1"), QStringLiteral("Счёт"), QString::fromLatin1(c.currency));
    // Sort order 1 puts this account second, so front() is the one under test.
    addAccount(QStringLiteral("other"), QStringLiteral("Другой"), QStringLiteral("RUB"), 1);
    for (double amount : c.operations)
        addOperation(std::abs(amount), amount > 0 ? TransactionKind::income : TransactionKind::expense,
                     QStringLiteral("acc-1"));
    // An incoming transfer sends 1 and delivers the listed amount. With 75.25 in and 5 out the
    // balance is 70.25; crediting the sent amount would give -4 instead.
    for (double amount : c.transfers) {
        if (amount < 0)
            addTransfer(QStringLiteral("acc-1"), QStringLiteral("other"), -amount);
        else
            addTransfer(QStringLiteral("other"), QStringLiteral("ACC-1"), 1, amount);
    }

    auto model = open();

    ASSERT_EQ(model->rows().size(), 2u);
    const auto& row = model->rows().front();
    EXPECT_EQ(row.cents, c.cents);
    // An account with an empty currency takes the base code, so the row reports RUB rather than an
    // empty string.
    EXPECT_EQ(row.code, QString::fromLatin1(c.currency).isEmpty() ? QStringLiteral("RUB") : QString::fromLatin1(c.currency));
    EXPECT_EQ(row.amountText, QString::fromUtf16(c.text));
    EXPECT_EQ(model->rowModel()->data(model->rowModel()->index(0), BalanceRowListModel::NegativeRole).toBool(), c.cents < 0);
}

INSTANTIATE_TEST_SUITE_P(
    Balances, AccountBalanceTest,
    ::testing::Values(BalanceCase{"Positive", {1000, -250.5}, {}, "RUB", 74950, u"749,50\u00a0₽"},
                      BalanceCase{"Negative", {-300}, {-20}, "RUB", -32000, u"-320\u00a0₽"},
                      BalanceCase{"Zero", {500, -500}, {}, "RUB", 0, u"0\u00a0₽"},
                      BalanceCase{"TransfersInTheirOwnAmounts", {}, {75.25, -5}, "USD", 7025, u"70,25\u00a0$"},
                      BalanceCase{"UnknownCurrencyReadsAsTheBase", {12}, {}, "", 1200, u"12\u00a0₽"}),
    [](const auto& info) { return std::string(info.param.name); });

// Operations are grouped by currency code, with "usd" counted as USD and a missing code as RUB.
// That gives 7 - 7 = 0 for EUR, 300 - 100 = 200 for RUB and -10 for USD. The EUR group keeps its
// row although it comes to zero.
TEST_F(AccountsModelTest, OperationsWithoutAnAccountGetOneRowPerCurrencyInCodeOrderUnconverted)
{
    addRate(QStringLiteral("USD"), QStringLiteral("90"));
    addOperation(10, TransactionKind::expense, std::nullopt, QStringLiteral("usd"));
    addOperation(300, TransactionKind::income, std::nullopt);
    addOperation(100, TransactionKind::expense, std::nullopt);
    addOperation(7, TransactionKind::income, std::nullopt, QStringLiteral("EUR"));
    addOperation(7, TransactionKind::expense, std::nullopt, QStringLiteral("EUR"));
    // An empty id is an account, even one nobody knows: not "Без счёта".
    addOperation(5000, TransactionKind::income, QString());

    auto model = open();

    EXPECT_FALSE(model->hasAccounts());
    std::vector<std::tuple<QString, QString, std::int64_t, QString>> rows;
    for (const auto& row : model->rows())
        rows.emplace_back(row.title, row.code, row.cents, row.amountText);
    EXPECT_EQ(rows, (std::vector<std::tuple<QString, QString, std::int64_t, QString>>{
                        {QStringLiteral("Без счёта"), QStringLiteral("EUR"), 0, QStringLiteral("0\u00a0€")},
                        {QStringLiteral("Без счёта"), QStringLiteral("RUB"), 20000, QStringLiteral("200\u00a0₽")},
                        {QStringLiteral("Без счёта"), QStringLiteral("USD"), -1000, QStringLiteral("-10\u00a0$")}}));
    EXPECT_EQ(model->rows().front().symbol, QStringLiteral("tray.fill"));
    EXPECT_EQ(model->rows().front().tint, QStringLiteral("gray"));
}

TEST_F(AccountsModelTest, ACurrencyWithoutARateIsLeftOutOfTheTotalAndNamedButItsAccountKeepsItsBalance)
{
    addAccount(QStringLiteral("eur"), QStringLiteral("Евро"), QStringLiteral("EUR"));
    addOperation(40, TransactionKind::income, QStringLiteral("eur"));
    addOperation(1500, TransactionKind::income, std::nullopt);

    auto model = open();

    // Only the 1500 roubles count here; the 40 euros are neither added as if they were roubles nor
    // silently dropped, since the warning names the pair.
    EXPECT_EQ(model->totalText(), QStringLiteral("1\u00a0500\u00a0₽"));
    EXPECT_EQ(model->missingRateWarning(), QStringLiteral("нет курса EUR→RUB"));
    EXPECT_EQ(model->rows().front().amountText, QStringLiteral("40\u00a0€"));

    // A rate that arrives (by sync) completes the total at once, and the warning goes.
    addRate(QStringLiteral("EUR"), QStringLiteral("100"));
    finishEventLoopTurn();

    // 40 euros at 100 make 4000, plus the 1500 already counted.
    EXPECT_EQ(model->totalText(), QStringLiteral("5\u00a0500\u00a0₽"));
    EXPECT_EQ(model->missingRateWarning(), QString());
}

TEST_F(AccountsModelTest, FiguresFollowTheStoreInTheTurnItChanges)
{
    auto card = addAccount(QStringLiteral("card"), QStringLiteral("Карта"));
    auto model = open();
    int refreshes = 0;
    QObject::connect(model.get(), &AccountsModel::figuresChanged, [&] { ++refreshes; });

    addOperation(250, TransactionKind::expense, QStringLiteral("card"));
    card->setIsArchived(true);
    // Sort order -1 moves the new account ahead of the card, whose order is 0.
    addAccount(QStringLiteral("cash"), QStringLiteral("Наличные"), QStringLiteral("RUB"), -1);
    finishEventLoopTurn();

    // Three changes in one turn end in a single signal: the model gathers them and recalculates
    // once.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("Наличные"), QStringLiteral("Карта (архив)")}));
    EXPECT_EQ(model->rows()[1].cents, -25000);
    EXPECT_EQ(model->totalText(), QStringLiteral("-250\u00a0₽"));

    // The operation of 250 still names the removed account, but it brings back no row for it, nor
    // one among the operations without an account.
    context().remove(card);
    finishEventLoopTurn();

    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("Наличные")}));
}

} // namespace
