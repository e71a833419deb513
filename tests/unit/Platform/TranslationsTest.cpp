/*
 * Checks that changing the application language changes both what QCoreApplication::translate
 * returns and what FinanceCategory shows. The Russian source texts serve as lookup keys, so
 * Russian shows the keys unchanged and English comes from a catalogue. The language is state
 * shared by the whole process: each test switches it through Translations::use, and the fixture
 * puts Russian back afterwards.
 */
#include "Models/FinanceCategory.h"
#include "Platform/Translations.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class TranslationsTest : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT leaves the test early, so English cannot leak into the next
    // test.
    void TearDown() override { Translations::use(QStringLiteral("ru")); }
};

TEST_F(TranslationsTest, TheEnglishCatalogueIsBuiltInAndRussianIsAsWritten)
{
    ASSERT_TRUE(Translations::use(QStringLiteral("en")));
    EXPECT_EQ(Translations::inUse(), QStringLiteral("en"));
    EXPECT_EQ(QCoreApplication::translate("ServerAccountStore", "Синхронизация завершена."), QStringLiteral("Sync complete."));

    ASSERT_TRUE(Translations::use(QStringLiteral("ru")));
    EXPECT_EQ(QCoreApplication::translate("ServerAccountStore", "Синхронизация завершена."), QStringLiteral("Синхронизация завершена."));
}

TEST_F(TranslationsTest, ALanguageWithoutACatalogueLeavesTheTextsAsWritten)
{
    // English goes in first. Starting from Russian, the texts would read the same even if a
    // refused language left the old catalogue installed.
    ASSERT_TRUE(Translations::use(QStringLiteral("en")));

    EXPECT_FALSE(Translations::use(QStringLiteral("de")));

    EXPECT_EQ(Translations::inUse(), QStringLiteral("ru"));
    EXPECT_EQ(QCoreApplication::translate("ServerAccountStore", "Синхронизация завершена."), QStringLiteral("Синхронизация завершена."));
}

TEST_F(TranslationsTest, CountsTakeTheLanguagesPluralForms)
{
    ASSERT_TRUE(Translations::use(QStringLiteral("en")));

    // The last argument both fills %n and picks the plural form: 1 gives "1 day", 3 gives "3
    // days".
    EXPECT_EQ(QCoreApplication::translate("SyncStatusLine", "%n дн", nullptr, 1), QStringLiteral("1 day"));
    EXPECT_EQ(QCoreApplication::translate("SyncStatusLine", "%n дн", nullptr, 3), QStringLiteral("3 days"));
    EXPECT_EQ(QCoreApplication::translate("SyncStatusLine", "Не отправлено: %n", nullptr, 1), QStringLiteral("1 change not sent"));

    Translations::use(QStringLiteral("ru"));
    // Without a catalogue %n is still replaced by the number, but the source text has just one
    // form.
    EXPECT_EQ(QCoreApplication::translate("SyncStatusLine", "%n дн", nullptr, 3), QStringLiteral("3 дн"));
}

// A built-in category shows its name in the language in force but keeps the one records store; a
// custom category of the same name is the user's own text.
TEST_F(TranslationsTest, BuiltInCategoriesShowTheirNameInTheLanguageButStoreItAsWritten)
{
    const FinanceCategory food = FinanceCategory::expenseCategories().front();
    // Shares the built-in's name, so shownName() cannot decide by name alone.
    const FinanceCategory custom{QStringLiteral("custom-1"), food.name, food.icon, QString(), food.colorName};
    ASSERT_TRUE(Translations::use(QStringLiteral("en")));

    EXPECT_EQ(food.name, QStringLiteral("Продукты"));
    EXPECT_EQ(food.shownName(), QStringLiteral("Groceries"));
    EXPECT_EQ(FinanceCategory::incomeCategories().back().shownName(), QStringLiteral("Other"));
    EXPECT_EQ(custom.shownName(), QStringLiteral("Продукты"));

    Translations::use(QStringLiteral("ru"));
    EXPECT_EQ(food.shownName(), QStringLiteral("Продукты"));
}

// What an operation or a limit stores is shown the same way: a built-in category's name in the
// language in force, any other name as it is.
TEST_F(TranslationsTest, StoredCategoryNamesOfBuiltInCategoriesShowInTheLanguage)
{
    ASSERT_TRUE(Translations::use(QStringLiteral("en")));
    EXPECT_EQ(FinanceCategory::shownNameOf(QStringLiteral("Продукты")), QStringLiteral("Groceries"));
    EXPECT_EQ(FinanceCategory::shownNameOf(FinanceCategory::incomeCategories().front().name), QStringLiteral("Salary"));
    EXPECT_EQ(FinanceCategory::shownNameOf(QStringLiteral("Books")), QStringLiteral("Books"));
    // The lookup is case-sensitive: the lower-case spelling is no built-in name and passes through
    // untouched.
    EXPECT_EQ(FinanceCategory::shownNameOf(QStringLiteral("продукты")), QStringLiteral("продукты"));

    Translations::use(QStringLiteral("ru"));
    EXPECT_EQ(FinanceCategory::shownNameOf(QStringLiteral("Продукты")), QStringLiteral("Продукты"));
}

} // namespace
