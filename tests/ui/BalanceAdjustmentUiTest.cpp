/*
 * Drives the balance adjustment screen from home and back on both faces. openAdjustment seeds a
 * known total and remembers the income and expense tiles, and typeOnKeypad enters the balance
 * wanted. After saving, one test looks at what home shows and the other at the record that was
 * booked. The form works on the difference between the wanted and the current balance, so every
 * expected amount follows from the seeded 750.50.
 */
#include "Platform/RecordStore/FetchDescriptor.h"
#include "tests/ui/AppWindowFixture.h"

namespace {

class BalanceAdjustmentUi : public AppWindowTest, public ::testing::WithParamInterface<WatchShape> {
protected:
    // Home with 750,50 ₽ in total, then the adjustment screen.
    void openAdjustment()
    {
        // 1000 - 249.5 = 750.5, the starting balance behind the expected differences in both
        // tests.
        addTransaction(personalStore(), 1000, TransactionKind::income, QStringLiteral("Зарплата"), Clock::now());
        addTransaction(personalStore(), 249.5, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now());
        show(GetParam());
        ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("750,50\u00a0₽"); }));
        // Kept from before the adjustment, so that a test can compare the tiles afterwards.
        income = text(QStringLiteral("incomeTileAmount"));
        expense = text(QStringLiteral("expenseTileAmount"));
        tap(QStringLiteral("entryBalanceAdjustment"));
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("currentRow")) != nullptr; }));
        waitForStacks();
    }

    // The keys in place, as on the watch, then the confirm key back to the form.
    void typeOnKeypad(std::initializer_list<const char*> keys)
    {
        // Unlike the base class's typeOnKeypad, which this one hides, it opens the pad itself and
        // waits until the form is back.
        tap(QStringLiteral("desiredRow"));
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_1")) != nullptr; }));
        waitForStacks();
        // Read before the first key, since typing changes the display.
        shownOnKeypad = text(QStringLiteral("keypadDisplay"));
        for (const char* key : keys)
            tapInPlace(QString::fromLatin1(key));
        tapInPlace(QStringLiteral("key_done"));
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("currentRow")) != nullptr; }));
        waitForStacks();
    }

    QString income;
    QString expense;
    // What the keypad showed as it opened.
    QString shownOnKeypad;
};

INSTANTIATE_TEST_SUITE_P(Shapes, BalanceAdjustmentUi, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(BalanceAdjustmentUi, TheTypedBalanceBecomesTheHomeTotal)
{
    openAdjustment();
    EXPECT_EQ(text(QStringLiteral("navigationTitle")), QStringLiteral("Баланс"));
    EXPECT_EQ(text(QStringLiteral("currentRowValue")), QStringLiteral("750,50\u00a0₽"));
    EXPECT_EQ(text(QStringLiteral("desiredRowValue")), QStringLiteral("750,50\u00a0₽"));
    EXPECT_FALSE(visibleItem(QStringLiteral("differenceRow")));
    // The wanted balance starts equal to the current one, so there is no difference to show and
    // nothing to save.
    EXPECT_FALSE(visibleItem(QStringLiteral("saveButton"))->isEnabled());
    expectReachable({"currentRow", "desiredRow", "signButton", "noteField", "saveButton"});

    // The first digit replaces the prefilled 750,5 rather than extending it: the four keys give
    // 1000, a difference of 1000 - 750.5 = 249.50.
    typeOnKeypad({"key_1", "key_0", "key_0", "key_0"});
    EXPECT_EQ(shownOnKeypad, QStringLiteral("750,5"));
    EXPECT_EQ(text(QStringLiteral("desiredRowValue")), QStringLiteral("1\u00a0000\u00a0₽"));
    ASSERT_TRUE(visibleItem(QStringLiteral("differenceRow")));
    EXPECT_EQ(text(QStringLiteral("differenceRowValue")), QStringLiteral("+249,50\u00a0₽"));
    EXPECT_TRUE(visibleItem(QStringLiteral("saveButton"))->isEnabled());
    expectReachable({"differenceRow", "saveButton"});

    tap(QStringLiteral("saveButton"));

    // Depth 1 is the root of the navigation stack, the home screen.
    EXPECT_TRUE(waitFor([&] { return depth() == 1; }));
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("1\u00a0000\u00a0₽"); }))
        << text(QStringLiteral("balanceText")).toStdString();
    // The total moved by 249.50 but the tiles did not: an adjustment counts as neither income nor
    // expense there.
    EXPECT_EQ(text(QStringLiteral("incomeTileAmount")), income);
    EXPECT_EQ(text(QStringLiteral("expenseTileAmount")), expense);
}

TEST_P(BalanceAdjustmentUi, AnOverdrawnBalanceGetsItsSignBesideTheKeypadAndKeepsTheComment)
{
    openAdjustment();
    typeOnKeypad({"key_2", "key_0", "key_0"});
    tap(QStringLiteral("signButton"));
    // The sign button turns 200 into -200, and -200 - 750.5 = -950.50. The minus expected here is
    // U+2212, not the ASCII hyphen.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("differenceRowValue")) == QStringLiteral("\u2212950,50\u00a0₽"); }))
        << text(QStringLiteral("differenceRowValue")).toStdString();
    // Together these two checks ask for something in front of the 200 without fixing which sign
    // character it is.
    EXPECT_TRUE(text(QStringLiteral("desiredRowValue")).endsWith(QStringLiteral("200\u00a0₽")));
    EXPECT_NE(text(QStringLiteral("desiredRowValue")), QStringLiteral("200\u00a0₽"));
    tap(QStringLiteral("noteField"));
    // The letters are Cyrillic and have no key code here, so each travels as the text of its key
    // event.
    for (const QChar c : QStringLiteral("Карта"))
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);

    tap(QStringLiteral("saveButton"));

    ASSERT_TRUE(waitFor([&] { return depth() == 1; }));
    std::shared_ptr<FinanceTransaction> booked;
    for (const auto& record : personalStore().fetch(FetchDescriptor<FinanceTransaction>{}))
        if (record->isBalanceAdjustment())
            booked = record;
    ASSERT_NE(booked, nullptr);
    // The direction lives in the kind and the amount stays positive: an expense of 950.5 brings
    // 750.5 down to -200.
    EXPECT_EQ(booked->kind(), TransactionKind::expense);
    EXPECT_DOUBLE_EQ(booked->amount(), 950.5);
    EXPECT_EQ(booked->note(), QStringLiteral("Карта"));
}

} // namespace
