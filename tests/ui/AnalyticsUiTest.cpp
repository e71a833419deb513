/*
 * Runs the analytics screen end to end on the rectangular and the round face. SetUp pins the clock
 * and stores three records, then each test shows the window, opens the screen from home and reads
 * its texts by object name. The amounts are chosen so that the month and the twelve-month period
 * give different totals, savings rates and category lists. The clock has to be set before the
 * window is shown, and the base TearDown releases it.
 */
#include "tests/ui/AppWindowFixture.h"

#include <QDateTime>

// The analytics screen as a finger uses it, on both watch faces.
namespace {


class AnalyticsUi : public AppWindowTest, public ::testing::WithParamInterface<WatchShape> {
protected:
    void SetUp() override
    {
        // The base goes first: it builds the app whose store personalStore() returns.
        AppWindowTest::SetUp();
        Clock::setNowForTesting(Instants::fromMillis(QDateTime(QDate(2024, 3, 17), QTime(12, 0), kZone).toMSecsSinceEpoch()));
        const Instant now = Clock::now();
        addTransaction(personalStore(), 1000, TransactionKind::income, QStringLiteral("Зарплата"), now - std::chrono::hours(1));
        addTransaction(personalStore(), 400, TransactionKind::expense, QStringLiteral("Кафе"), now - std::chrono::hours(2));
        // Last May: inside twelve months only.
        addTransaction(personalStore(), 1100, TransactionKind::expense, QStringLiteral("Транспорт"),
                       Instants::fromMillis(QDateTime(QDate(2023, 5, 3), QTime(9, 0), kZone).toMSecsSinceEpoch()));
        personalStore().save();
    }

    QStringList categoryNames() const
    {
        QList<QQuickItem*> rows;
        for (QQuickItem* row : items(QStringLiteral("categoryName")))
            if (row->isVisible())
                rows << row;
        // items() walks the visual tree, whose order need not be the order on screen, so the rows
        // are sorted by their scene height, top first.
        std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        QStringList names;
        for (QQuickItem* row : rows)
            names << row->property("text").toString();
        return names;
    }
};

TEST_P(AnalyticsUi, ShowsTheMonthThenTheChosenPeriod)
{
    show(GetParam());
    tap(QStringLiteral("entryAnalytics"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("periodRow")) != nullptr; }));
    waitForStacks();

    EXPECT_EQ(text(QStringLiteral("periodRowValue")), QStringLiteral("Месяц"));
    // Thousands and the currency sign are set off by no-break spaces (U+00A0); plain spaces would
    // not compare equal.
    EXPECT_EQ(text(QStringLiteral("incomeRowAmount")), QStringLiteral("1\u00a0000\u00a0₽"));
    EXPECT_EQ(text(QStringLiteral("resultRowAmount")), QStringLiteral("600\u00a0₽"));
    // Income 1000 less 400 spent leaves 600, which is 60% of the income.
    EXPECT_EQ(text(QStringLiteral("savingsRowAmount")), QStringLiteral("60%"));
    EXPECT_EQ(categoryNames(), QStringList{QStringLiteral("Кафе")});

    tap(QStringLiteral("periodRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("choice2")) != nullptr; }));
    tap(QStringLiteral("choice2"));

    // The row's new value is the sign that the choice has come back from the picker; the amounts
    // are read only after it.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("periodRowValue")) == QStringLiteral("12 мес."); }));
    EXPECT_EQ(text(QStringLiteral("expenseRowAmount")), QStringLiteral("1\u00a0500\u00a0₽"));
    // Now 400 + 1100 = 1500 is spent against 1000 of income: (1000 - 1500) / 1000 = -50%.
    EXPECT_EQ(text(QStringLiteral("savingsRowAmount")), QStringLiteral("-50%"));
    EXPECT_EQ(categoryNames(), (QStringList{QStringLiteral("Транспорт"), QStringLiteral("Кафе")}));
    EXPECT_FALSE(visibleItem(QStringLiteral("noSpending")));
}

TEST_P(AnalyticsUi, SaysSoWhenNothingWasSpent)
{
    // A year after the seeded records, so the month holds neither spending nor income, and the
    // savings rate has to come out as 0% with no income to divide by.
    Clock::setNowForTesting(Instants::fromMillis(QDateTime(QDate(2025, 3, 17), QTime(12, 0), kZone).toMSecsSinceEpoch()));
    show(GetParam());
    tap(QStringLiteral("entryAnalytics"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("noSpending")) != nullptr; }));

    EXPECT_EQ(text(QStringLiteral("noSpending")), QStringLiteral("Нет расходов"));
    EXPECT_EQ(text(QStringLiteral("savingsRowAmount")), QStringLiteral("0%"));
    EXPECT_TRUE(categoryNames().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, AnalyticsUi, ::testing::ValuesIn(kShapes), [](const auto& info) {
    return std::string(info.param.name);
});

} // namespace
