/*
 * Checks which budgets the month's screen lists, in what order, and what amounts, bar and texts
 * their rows show. Tests fill the store through the fixture, open the model and read its rows;
 * some then change the store and run event loop turns to see the open model follow. The clock
 * stands at noon on 17 May 2024, so times written as hours before now decide whether an operation
 * falls in May. The last test calls the bar's arithmetic directly, without a store.
 */
#include "App/Budgets/BudgetsModel.h"
#include "tests/unit/App/Budgets/BudgetTestSupport.h"

#include <QAbstractItemModelTester>

#include <cmath>
#include <tuple>

namespace {

class BudgetsModelTest : public BudgetScreenTest {
protected:
    // The environment is attached before componentComplete, the order in which the model gets its
    // store first and is then told that its set-up is over.
    std::unique_ptr<BudgetsModel> open()
    {
        auto model = std::make_unique<BudgetsModel>();
        attach(*model);
        model->componentComplete();
        return model;
    }
};

TEST_F(BudgetsModelTest, AMonthWithoutBudgetsShowsNoRows)
{
    // An April budget in the store proves that the list is empty because of the month, not because
    // the store is.
    addBudget(QStringLiteral("Продукты"), 5000, at(2024, 4, 1));
    auto screen = open();

    EXPECT_TRUE(screen->isEmpty());
    EXPECT_EQ(screen->budgets()->count(), 0);
    // The month starts at local midnight, which is 21:00 UTC on 30 April; a start taken in UTC
    // would be three hours later.
    EXPECT_EQ(screen->monthStart().toMSecsSinceEpoch(), QDateTime(QDate(2024, 5, 1), QTime(0, 0), zone()).toMSecsSinceEpoch());
}

TEST_F(BudgetsModelTest, RowsShowTheSpentAmountTheBarAndTheLimitOfEachBudget)
{
    struct Case {
        const char* name;
        double limit;
        double spent;
        double bar;
        const char16_t* spentText;
        const char16_t* limitText;
        const char16_t* overText;
    };
    // 7500 of 5000 is 1.5, which the bar caps at 1 while the text gives the 2500 above the limit.
    // A zero limit yields an empty bar and no overspending text, although 300 was spent. 250.5 of
    // 1000 is 0.2505, and its text has two decimals where whole amounts have none. The expected
    // texts use no-break spaces, so an ordinary space would not match.
    const Case cases[] = {
        {"Продукты", 5000, 7500, 1, u"7\u00a0500\u00a0₽", u"Лимит: 5\u00a0000\u00a0₽", u"Превышение 2\u00a0500\u00a0₽"},
        {"Транспорт", 0, 300, 0, u"300\u00a0₽", u"Лимит: 0\u00a0₽", u""},
        {"Дом", 1000, 250.5, 0.2505, u"250,50\u00a0₽", u"Лимит: 1\u00a0000\u00a0₽", u""},
        {"Здоровье", 2000, 0, 0, u"0\u00a0₽", u"Лимит: 2\u00a0000\u00a0₽", u""},
    };
    for (const Case& c : cases) {
        addBudget(QString::fromUtf8(c.name), c.limit);
        // A budget with nothing spent gets no operation at all, so its zero comes from an empty
        // sum.
        if (c.spent > 0)
            addTransaction(c.spent, Clock::now() - std::chrono::hours(1), TransactionKind::expense, QString::fromUtf8(c.name));
    }
    auto screen = open();

    const auto& rows = screen->budgets()->rows();
    // Rows can be compared by index because the one overspent case is also the first one added;
    // moving it down the table would break the match.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(rows[i].name, QString::fromUtf8(cases[i].name));
        EXPECT_DOUBLE_EQ(rows[i].progress, cases[i].bar);
        EXPECT_EQ(rows[i].spentText, QString::fromUtf16(cases[i].spentText));
        EXPECT_EQ(rows[i].limitText, QString::fromUtf16(cases[i].limitText));
        EXPECT_EQ(rows[i].overText, QString::fromUtf16(cases[i].overText));
    }
    EXPECT_FALSE(screen->isEmpty());
}

TEST_F(BudgetsModelTest, TheMonthHoldsBudgetsFromItsStartToTheNextMonthsFirstInstant)
{
    const Instant may = at(2024, 5, 1);
    const Instant june = at(2024, 6, 1);
    addBudget(QStringLiteral("Начало"), 1, may);
    // Neighbours one microsecond outside each border show that both borders belong to the month:
    // midnight on 1 May and midnight on 1 June are in, the instants just before and just after are
    // out.
    addBudget(QStringLiteral("До начала"), 1, may - std::chrono::microseconds(1));
    addBudget(QStringLiteral("Середина"), 1, at(2024, 5, 20));
    addBudget(QStringLiteral("Конец"), 1, june);
    addBudget(QStringLiteral("После конца"), 1, june + std::chrono::microseconds(1));
    auto screen = open();

    QStringList names;
    for (const auto& row : screen->budgets()->rows())
        names << row.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Начало"), QStringLiteral("Середина"), QStringLiteral("Конец")}));
}

TEST_F(BudgetsModelTest, SpentCountsThisMonthsExpensesOfTheExactNameInTheBaseCurrency)
{
    addBudget(QStringLiteral("Продукты"), 1000, at(2024, 5, 1), Clock::now(), QStringLiteral("🛒"));
    const Instant now = Clock::now();
    addTransaction(100, now - std::chrono::hours(1));
    addTransaction(1, now - std::chrono::hours(1), TransactionKind::expense, QStringLiteral("продукты"));
    addTransaction(1000, now - std::chrono::hours(1), TransactionKind::income);
    // Twenty days before noon on 17 May is noon on 27 April, so this expense belongs to the month
    // before.
    addTransaction(50, now - std::chrono::hours(24 * 20));
    addTransaction(10, now - std::chrono::hours(2), TransactionKind::expense, QStringLiteral("Продукты"), QStringLiteral("USD"));
    auto adjustment = addTransaction(70, now - std::chrono::hours(1));
    adjustment->setIsBalanceAdjustment(true);
    auto screen = open();

    ASSERT_EQ(screen->budgets()->count(), 1);
    const auto& row = screen->budgets()->rows()[0];
    // 10 dollars have no rate: left out, as spending by category leaves them.
    EXPECT_EQ(row.spentText, QStringLiteral("100\u00a0₽"));
    // Of all the amounts above only the first 100 counts, and 100 of 1000 is 0.1. The name in
    // another case, the income, the April expense, the dollars and the balance adjustment add
    // nothing.
    EXPECT_DOUBLE_EQ(row.progress, 0.1);
    EXPECT_EQ(BudgetListModel::title(row), QStringLiteral("🛒 Продукты"));
}

TEST_F(BudgetsModelTest, FollowsNewOperationsAndBudgetsInTheSameTurn)
{
    addBudget(QStringLiteral("Продукты"), 200);
    auto screen = open();
    // In Fatal mode the tester aborts the run when the model's signals and its rows disagree, so
    // the updates below are checked as well as their results.
    QAbstractItemModelTester tester(screen->budgets(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    addTransaction(150, Clock::now() - std::chrono::minutes(5));
    finishEventLoopTurn();
    finishEventLoopTurn();
    // 150 of 200, reached without asking the open model to reload.
    EXPECT_DOUBLE_EQ(screen->budgets()->rows()[0].progress, 0.75);

    addBudget(QStringLiteral("Дом"), 100);
    finishEventLoopTurn();
    finishEventLoopTurn();
    EXPECT_EQ(screen->budgets()->count(), 2);

    for (const auto& budget : context().fetch(FetchDescriptor<MonthlyBudget>{}))
        context().remove(budget);
    finishEventLoopTurn();
    finishEventLoopTurn();
    EXPECT_TRUE(screen->isEmpty());
}

TEST_F(BudgetsModelTest, OverspentBudgetsComeFirstAndEachGroupKeepsTheStoreOrder)
{
    // Name, limit, spent: over only when spent is above a limit above zero.
    const std::tuple<const char*, double, double> budgets[] = {
        {"Дом", 1000, 999.99}, {"Кафе", 500, 500.01}, {"Транспорт", 300, 300}, {"Здоровье", 0, 50}, {"Продукты", 200, 900},
    };
    for (const auto& [name, limit, spent] : budgets) {
        addBudget(QString::fromUtf8(name), limit);
        addTransaction(spent, Clock::now() - std::chrono::hours(1), TransactionKind::expense, QString::fromUtf8(name));
    }
    auto screen = open();
    QAbstractItemModelTester tester(screen->budgets(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto names = [&] {
        QStringList list;
        for (const auto& row : screen->budgets()->rows())
            list << row.name;
        return list;
    };

    // Within the overspent group the size of the excess does not matter: the one over by 0.01
    // stays ahead of the one over by 700, because it was added first. Spending exactly 300 of 300
    // is not over.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Кафе"), QStringLiteral("Продукты"), QStringLiteral("Дом"),
                                    QStringLiteral("Транспорт"), QStringLiteral("Здоровье")}));

    // Two cents more put the first budget of the store among the overspent, ahead of the others.
    addTransaction(0.02, Clock::now() - std::chrono::hours(1), TransactionKind::expense, QStringLiteral("Дом"));
    // 999.99 and 0.02 make 1000.01 against a limit of 1000, so the row moves from third place to
    // first.
    finishEventLoopTurn();
    finishEventLoopTurn();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Дом"), QStringLiteral("Кафе"), QStringLiteral("Продукты"),
                                    QStringLiteral("Транспорт"), QStringLiteral("Здоровье")}));
}

TEST(BudgetBar, IsSpentOverLimitBetweenZeroAndOne)
{
    struct Case {
        double spent;
        double limit;
        double bar;
    };
    // The result is held between 0 and 1: 1.5 becomes 1 and -0.1 becomes 0. A limit that is zero,
    // negative or not a number gives 0 instead of a division result that a bar could not draw.
    const Case cases[] = {{7500, 5000, 1}, {2500, 5000, 0.5}, {100, 0, 0},         {100, -5, 0},
                          {0, 5000, 0},    {-10, 100, 0},     {100, std::nan(""), 0}, {5000, 5000, 1}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BudgetsModel::barValue(c.spent, c.limit), c.bar) << c.spent << " of " << c.limit;
}

} // namespace
