#include "tests/ui/AppWindowFixture.h"

namespace {

using BalanceAdjustmentUi = AppWindowTest;

TEST_F(BalanceAdjustmentUi, TheTypedBalanceBecomesTheHomeTotal)
{
    addTransaction(personalStore(), 1000, TransactionKind::income, QStringLiteral("Зарплата"), Clock::now());
    addTransaction(personalStore(), 249.5, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now());
    show();
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("750,50\u00a0₽"); }));
    const QString income = text(QStringLiteral("incomeTileAmount"));
    const QString expense = text(QStringLiteral("expenseTileAmount"));

    tap(QStringLiteral("entryBalanceAdjustment"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("currentRow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("navigationTitle")), QStringLiteral("Баланс"));
    EXPECT_EQ(text(QStringLiteral("currentRowValue")), QStringLiteral("750,50\u00a0₽"));
    EXPECT_EQ(text(QStringLiteral("desiredRowValue")), QStringLiteral("750,50\u00a0₽"));
    EXPECT_FALSE(visibleItem(QStringLiteral("differenceRow")));
    EXPECT_FALSE(visibleItem(QStringLiteral("saveButton"))->isEnabled());

    tap(QStringLiteral("desiredRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_1")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("keypadDisplay")), QStringLiteral("750,5"));
    for (const char* key : {"key_1", "key_0", "key_0", "key_0"})
        tap(QString::fromLatin1(key));
    EXPECT_EQ(text(QStringLiteral("keypadDisplay")), QStringLiteral("1000"));
    tap(QStringLiteral("navigationBack"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("differenceRow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("desiredRowValue")), QStringLiteral("1\u00a0000\u00a0₽"));
    EXPECT_EQ(text(QStringLiteral("differenceRowValue")), QStringLiteral("+249,50\u00a0₽"));
    EXPECT_TRUE(visibleItem(QStringLiteral("saveButton"))->isEnabled());

    tap(QStringLiteral("saveButton"));

    EXPECT_TRUE(waitFor([&] { return depth() == 1; }));
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("1\u00a0000\u00a0₽"); }))
        << text(QStringLiteral("balanceText")).toStdString();
    EXPECT_EQ(text(QStringLiteral("incomeTileAmount")), income);
    EXPECT_EQ(text(QStringLiteral("expenseTileAmount")), expense);
}

} // namespace
