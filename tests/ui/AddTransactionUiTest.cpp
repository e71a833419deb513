/*
 * Enters operations as a user does and checks what reaches the home screen and the store. The add
 * button opens a sheet that starts on the keypad; going back from there leads to the form with the
 * category, save and cancel. Two tests save or cancel a plain expense. The third pins the clock,
 * sets a budget and follows its line on the form while the amount grows, on both faces.
 */
#include "Models/MonthlyBudget.h"
#include "tests/ui/AppWindowFixture.h"

namespace {

class AddTransactionUi : public AppWindowTest {
protected:
    // Read from the navigation item, since the sheet's own items say nothing once it has closed.
    bool sheetShown() const { return find(QStringLiteral("navigation"))->property("sheetShown").toBool(); }
};

TEST_F(AddTransactionUi, AnExpenseEnteredOnTheWatchShowsOnTheHomeScreen)
{
    show();

    tap(QStringLiteral("addTransactionButton"));
    // A new operation starts on the amount's keypad.
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_2")) != nullptr; }));
    for (const char* key : {"key_2", "key_5", "key_0", "key_sep", "key_5"})
        tap(QString::fromLatin1(key));
    // The keypad shows the digits as typed; the form below formats the same amount with two
    // decimals and the currency, 250,50.
    EXPECT_EQ(text(QStringLiteral("keypadDisplay")), QStringLiteral("250,5"));
    tap(QStringLiteral("navigationBack"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("amountRowValue")) == QStringLiteral("250,50\u00a0₽"); }));
    EXPECT_TRUE(visibleItem(QStringLiteral("saveButton"))->isEnabled());
    tap(QStringLiteral("categoryRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("choice1")) != nullptr; }));
    tap(QStringLiteral("choice1"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("categoryRowValue")) == QStringLiteral("Транспорт"); }));

    tap(QStringLiteral("saveButton"));

    EXPECT_TRUE(waitFor([&] { return !sheetShown(); }));
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("-250,50\u00a0₽"); }))
        << text(QStringLiteral("balanceText")).toStdString();
    EXPECT_EQ(text(QStringLiteral("recentName")), QStringLiteral("Транспорт"));
    // The row uses the minus sign U+2212, the balance above a plain hyphen, so the two expected
    // strings cannot be shared.
    EXPECT_EQ(text(QStringLiteral("recentAmount")), QStringLiteral("\u2212250,50\u00a0₽"));
}

TEST_F(AddTransactionUi, CancelClosesTheSheetWithoutWriting)
{
    show();
    tap(QStringLiteral("addTransactionButton"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_7")) != nullptr; }));
    tap(QStringLiteral("key_7"));
    // Cancel sits on the form, so the keypad has to be left first.
    tap(QStringLiteral("navigationBack"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("sheetCancel")) != nullptr; }));

    tap(QStringLiteral("sheetCancel"));

    EXPECT_TRUE(waitFor([&] { return !sheetShown(); }));
    // Gives a write that was wrongly queued the time to land before the store is counted.
    settle();
    EXPECT_EQ(personalStore().count<FinanceTransaction>(), 0);
    EXPECT_FALSE(visibleItem(QStringLiteral("recentHeading")));
}

// Takes sheetShown() from the plain fixture and adds the watch shape as the parameter.
class BudgetEffectUi : public AddTransactionUi, public ::testing::WithParamInterface<WatchShape> {};


INSTANTIATE_TEST_SUITE_P(Faces, BudgetEffectUi, ::testing::Values(kRectangular, kRound), shapeName);

TEST_P(BudgetEffectUi, TypedDigitsMoveTheLineUnderTheCategoryAndSavingRaisesTheHomeBadge)
{
    const QTimeZone moscow("Europe/Moscow");
    // Set before any record is made, as their times come from this clock. At noon on 17 May an
    // hour earlier is still in May, so the expense below falls in the budget's month.
    Clock::setNowForTesting(Instants::fromMillis(QDateTime(QDate(2024, 5, 17), QTime(12, 0), moscow).toMSecsSinceEpoch()));
    const Instant may = Instants::fromMillis(QDateTime(QDate(2024, 5, 1), QTime(0, 0), moscow).toMSecsSinceEpoch());
    personalStore().insert(std::make_shared<MonthlyBudget>(QUuid::createUuid(), QStringLiteral("Продукты"), QStringLiteral("cart.fill"),
                                                           QString(), 5000, may, Clock::now()));
    addTransaction(personalStore(), 4000, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now() - std::chrono::hours(1));
    show(GetParam());
    // 4000 of 5000 is spent, so no budget is exceeded yet.
    EXPECT_FALSE(visibleItem(QStringLiteral("entryBudgetsBadge")));

    tap(QStringLiteral("addTransactionButton"));
    // With 750 typed, 5000 - 4000 - 750 leaves the 250 expected below.
    typeOnKeypad({"key_7", "key_5", "key_0"});

    const QString remains = QStringLiteral("Останется 250\u00a0₽ из 5\u00a0000\u00a0₽");
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("budgetEffect")) == remains; })) << text(QStringLiteral("budgetEffect")).toStdString();
    QQuickItem* line = visibleItem(QStringLiteral("budgetEffect"));
    scrollTo(line);
    settle();
    EXPECT_TRUE(wholeOnScreen(line));
    // Kept as the colour of a budget within its limit, to compare with the exceeded one.
    const QColor quiet = line->property("color").value<QColor>();

    tap(QStringLiteral("amountRow"));
    // The keypad goes on from the amount already there: 750 becomes 7500, so 4000 + 7500 = 11500
    // is 6500 over the limit of 5000.
    typeOnKeypad({"key_0"});

    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("budgetEffect")) == QStringLiteral("Превышение 6\u00a0500\u00a0₽"); }))
        << text(QStringLiteral("budgetEffect")).toStdString();
    line = visibleItem(QStringLiteral("budgetEffect"));
    scrollTo(line);
    settle();
    EXPECT_TRUE(wholeOnScreen(line));
    EXPECT_NE(line->property("color").value<QColor>(), quiet);

    tap(QStringLiteral("saveButton"));

    ASSERT_TRUE(waitFor([&] { return !sheetShown(); }));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("entryBudgetsBadgeText")) != nullptr; }));
    // The badge counts exceeded budgets, and the saved expense has pushed the only one over its
    // limit.
    EXPECT_EQ(text(QStringLiteral("entryBudgetsBadgeText")), QStringLiteral("1"));
}

} // namespace
