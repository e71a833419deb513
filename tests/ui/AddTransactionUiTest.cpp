#include "tests/ui/AppWindowFixture.h"

namespace {

class AddTransactionUi : public AppWindowTest {
protected:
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
    EXPECT_EQ(text(QStringLiteral("recentAmount")), QStringLiteral("\u2212250,50\u00a0₽"));
}

TEST_F(AddTransactionUi, CancelClosesTheSheetWithoutWriting)
{
    show();
    tap(QStringLiteral("addTransactionButton"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_7")) != nullptr; }));
    tap(QStringLiteral("key_7"));
    tap(QStringLiteral("navigationBack"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("sheetCancel")) != nullptr; }));

    tap(QStringLiteral("sheetCancel"));

    EXPECT_TRUE(waitFor([&] { return !sheetShown(); }));
    settle();
    EXPECT_EQ(personalStore().count<FinanceTransaction>(), 0);
    EXPECT_FALSE(visibleItem(QStringLiteral("recentHeading")));
}

} // namespace
