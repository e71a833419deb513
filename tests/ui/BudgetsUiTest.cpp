/*
 * Exercises the budget list and its limit editor on both faces. The editor is a sheet over the
 * list: a limit typed on the keypad first lands in the sheet's row, and only the save button
 * carries it to the store and the list. One test follows a save that adds one limit and clears
 * another, down to the deletion journal; the other cancels and expects the store untouched.
 */
#include "Models/MonthlyBudget.h"
#include "tests/ui/AppWindowFixture.h"

namespace {

class BudgetsUi : public AppWindowTest, public ::testing::WithParamInterface<WatchShape> {
protected:
    // Call it only after show(): without a window find() returns null, which is dereferenced here.
    bool sheetShown() const { return find(QStringLiteral("navigation"))->property("sheetShown").toBool(); }
};


INSTANTIATE_TEST_SUITE_P(Faces, BudgetsUi, ::testing::Values(kRectangular, kRound), shapeName);

TEST_P(BudgetsUi, TheEditorSetsOneLimitClearsAnotherAndTheListFollows)
{
    // Pinned before the records are made, so that the spending dated Clock::now() falls in the
    // month of the budget below, which is keyed by the first of May at midnight in Moscow.
    Clock::setNowForTesting(Instants::fromMillis(QDateTime(QDate(2024, 5, 17), QTime(12, 0), QTimeZone("Europe/Moscow")).toMSecsSinceEpoch()));
    const Instant may = Instants::fromMillis(QDateTime(QDate(2024, 5, 1), QTime(0, 0), QTimeZone("Europe/Moscow")).toMSecsSinceEpoch());
    auto food = std::make_shared<MonthlyBudget>(QUuid::createUuid(), QStringLiteral("Продукты"), QStringLiteral("cart.fill"), QString(),
                                                5000, may, Clock::now());
    food->setSyncID(food->id().toString(QUuid::WithoutBraces).toLower());
    personalStore().insert(food);
    addTransaction(personalStore(), 7500, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now());
    show(GetParam());

    tap(QStringLiteral("entryBudgets"));
    ASSERT_TRUE(waitFor([&] { return countVisible(QStringLiteral("budgetRow")) == 1; }));
    EXPECT_EQ(text(QStringLiteral("navigationTitle")), QStringLiteral("Бюджеты"));
    EXPECT_EQ(text(QStringLiteral("budgetName")), QStringLiteral("Продукты"));
    EXPECT_EQ(text(QStringLiteral("budgetSpent")), QStringLiteral("7\u00a0500\u00a0₽"));
    EXPECT_EQ(text(QStringLiteral("budgetLimit")), QStringLiteral("Лимит: 5\u00a0000\u00a0₽"));
    // 7500 spent of 5000 is 150%, yet the fill stops at the width of the bar.
    EXPECT_DOUBLE_EQ(visibleItem(QStringLiteral("budgetBarFill"))->width(), visibleItem(QStringLiteral("budgetBar"))->width());
    // Spent beyond the limit: said in words, not only by a full bar.
    EXPECT_EQ(text(QStringLiteral("budgetOver")), QStringLiteral("Превышение 2\u00a0500\u00a0₽"));
    EXPECT_FALSE(visibleItem(QStringLiteral("noBudgets")));

    tapInPlace(QStringLiteral("navigationAction"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("limitRow0")) != nullptr; }));
    EXPECT_TRUE(sheetShown());
    EXPECT_EQ(text(QStringLiteral("limitRow0Label")), QStringLiteral("Продукты"));
    EXPECT_EQ(text(QStringLiteral("limitRow0Value")), QStringLiteral("5\u00a0000"));
    // A category without a budget is listed too, with a limit of 0.
    EXPECT_EQ(text(QStringLiteral("limitRow1Value")), QStringLiteral("0"));

    tap(QStringLiteral("limitRow1"));
    // The pad names the limit it types: in the header, or on the round face before the amount.
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_1")) != nullptr; }));
    waitForStacks();
    const char* title = GetParam().round ? "keypadTitle" : "navigationTitle";
    EXPECT_EQ(text(QString::fromLatin1(title)), QStringLiteral("Транспорт"));
    EXPECT_TRUE(wholeOnScreen(visibleItem(QString::fromLatin1(title))));
    // This is the base class's typeOnKeypad: it expects the pad to be open already and presses the
    // done key itself. The keys spell 150,25.
    typeOnKeypad({"key_1", "key_5", "key_0", "key_sep", "key_2", "key_5"});
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("limitRow1Value")) == QStringLiteral("150,25"); }));
    tap(QStringLiteral("limitRow0"));
    // One deletion for each digit of 5000, which leaves 0.
    typeOnKeypad({"key_del", "key_del", "key_del", "key_del"});
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("limitRow0Value")) == QStringLiteral("0"); }));

    tap(QStringLiteral("saveButton"));

    EXPECT_TRUE(waitFor([&] { return !sheetShown(); }));
    // The list now names the new budget alone: a limit of 0 takes the food budget off it instead
    // of showing it with nothing allowed.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("budgetName")) == QStringLiteral("Транспорт"); }));
    EXPECT_EQ(countVisible(QStringLiteral("budgetRow")), 1);
    // The 7500 belongs to the other category, so the new budget starts with nothing spent and an
    // empty bar.
    EXPECT_EQ(text(QStringLiteral("budgetSpent")), QStringLiteral("0\u00a0₽"));
    EXPECT_EQ(text(QStringLiteral("budgetLimit")), QStringLiteral("Лимит: 150,25\u00a0₽"));
    EXPECT_EQ(visibleItem(QStringLiteral("budgetBarFill"))->width(), 0);
    EXPECT_FALSE(visibleItem(QStringLiteral("budgetOver")));
    const auto journal = account->deletionJournal().entries();
    // Clearing a limit is a deletion and is journaled under the budget's wireID; adding the other
    // limit leaves no entry.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].recordID, food->wireID());
}

TEST_P(BudgetsUi, CancelLeavesTheLimitsAsTheyWere)
{
    show(GetParam());
    tap(QStringLiteral("entryBudgets"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("noBudgets")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("noBudgets")), QStringLiteral("Лимиты не заданы"));
    tapInPlace(QStringLiteral("navigationAction"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("limitRow2")) != nullptr; }));
    tap(QStringLiteral("limitRow2"));
    // The done key hands the 9 to the sheet only, so the cancel that follows has something to
    // throw away.
    typeOnKeypad({"key_9"});

    tapInPlace(QStringLiteral("sheetCancel"));

    EXPECT_TRUE(waitFor([&] { return !sheetShown(); }));
    // Nothing on screen would announce a late write, so queued work gets time to run before the
    // store is counted.
    settle();
    EXPECT_EQ(personalStore().count<MonthlyBudget>(), 0);
    EXPECT_TRUE(visibleItem(QStringLiteral("noBudgets")));
}

} // namespace
