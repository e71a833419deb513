/*
 * Checks rules of the record types on plain objects, with no store or server involved. The ids,
 * kind words and JSON payloads are stored or exchanged as text, so the tests fix exact spelling
 * and letter case. Several also pin down the fallback for unknown input: an unknown kind reads as
 * an expense, an unknown colour as indigo, an unusable payload as no value.
 */
#include "Models/CustomCategory.h"
#include "Models/FinanceCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Models/SyncRecord.h"

#include <gtest/gtest.h>

namespace {

// A sync id is used exactly as it was set, in its own letter case. Only its absence leads to the
// upper-case id, so an empty one that was set gives an empty wire id. The length 36 is 32 hex
// digits and four hyphens, without braces.
TEST(FinanceTransaction, WireIdIsTheSyncIdWhenPresentEvenEmptyOtherwiseTheUpperCaseId)
{
    FinanceTransaction t;
    const QString canonical = t.id().toString(QUuid::WithoutBraces);

    EXPECT_EQ(t.wireID(), canonical.toUpper());
    EXPECT_EQ(t.wireID().size(), 36);
    t.setSyncID(canonical.toLower());
    EXPECT_EQ(t.wireID(), canonical.toLower());
    t.setSyncID(QString());
    EXPECT_EQ(t.wireID(), QString());
}

// The comparison is case-sensitive and has no error result: "Income", an unknown word and an empty
// text all count as expenses.
TEST(FinanceTransaction, OnlyTheExactWordIncomeReadsAsIncome)
{
    const std::vector<std::pair<const char*, TransactionKind>> cases{
        {"income", TransactionKind::income}, {"Income", TransactionKind::expense}, {"INCOME", TransactionKind::expense},
        {"expense", TransactionKind::expense}, {"refund", TransactionKind::expense}, {"", TransactionKind::expense}};
    FinanceTransaction t;
    for (const auto& [raw, kind] : cases) {
        t.setKindRawValue(QString::fromUtf8(raw));
        EXPECT_EQ(t.kind(), kind) << raw;
    }
    t.setKind(TransactionKind::income);
    EXPECT_EQ(t.kindRawValue(), QStringLiteral("income"));
}

TEST(FinanceTransaction, ANewRecordHoldsTheDeclaredDefaults)
{
    // The clock is fixed only while the record is built, because both default stamps are taken
    // from it. It is released before the checks so that later tests see real time.
    Clock::setNowForTesting(Instants::fromSeconds(1700000000));
    FinanceTransaction t;
    Clock::setNowForTesting(std::nullopt);

    EXPECT_EQ(t.kind(), TransactionKind::expense);
    EXPECT_EQ(t.amount(), 0);
    EXPECT_EQ(t.categoryIcon(), QStringLiteral("circle.fill"));
    EXPECT_EQ(t.categoryColorName(), QStringLiteral("auto"));
    EXPECT_EQ(t.date(), Instants::fromSeconds(1700000000));
    EXPECT_EQ(t.syncUpdatedAt(), Instants::fromSeconds(1700000000));
    EXPECT_FALSE(t.id().isNull());
    EXPECT_NE(FinanceTransaction().id(), t.id());
    // The four optional fields are joined with ||, so a single one holding a value fails the
    // check.
    EXPECT_FALSE(t.syncID() || t.accountID() || t.currency() || t.extraPayload());
}

TEST(CustomCategory, FinanceCategoryIdIsCustomAndTheUpperCaseId)
{
    CustomCategory c(QUuid::createUuid(), QStringLiteral("Кофе"), QStringLiteral("cup.and.saucer.fill"), QStringLiteral("☕"),
                     QStringLiteral("brown"), TransactionKind::expense, Clock::now(), Clock::now());

    const FinanceCategory category = c.financeCategory();

    EXPECT_EQ(category.id, QStringLiteral("custom-") + c.id().toString(QUuid::WithoutBraces).toUpper());
    // Seven characters for "custom-" and 36 for the id without braces, 43 together.
    EXPECT_EQ(category.id.size(), 7 + 36);
    EXPECT_EQ(category.name, QStringLiteral("Кофе"));
    EXPECT_EQ(category.emoji, QStringLiteral("☕"));
    EXPECT_EQ(category.colorName, QStringLiteral("brown"));
}

TEST(FinanceCategory, FindsBuiltInCategoriesByExactNameExpenseTableFirst)
{
    // The result must be the expense entry. The misses further down show that neither a trailing
    // space nor a lower-case first letter is forgiven.
    EXPECT_EQ(FinanceCategory::find(QStringLiteral("Другое"))->id, QStringLiteral("other-expense"));
    EXPECT_EQ(FinanceCategory::find(QStringLiteral("Зарплата"))->id, QStringLiteral("salary"));
    EXPECT_FALSE(FinanceCategory::find(QStringLiteral("Продукты ")));
    EXPECT_FALSE(FinanceCategory::find(QStringLiteral("продукты")));
    EXPECT_EQ(FinanceCategory::expenseCategories().size(), 9u);
    EXPECT_EQ(FinanceCategory::incomeCategories().size(), 5u);
    EXPECT_EQ(FinanceCategory::expenseCategories().front().name, QStringLiteral("Продукты"));
    EXPECT_EQ(FinanceCategory::incomeCategories().front().name, QStringLiteral("Зарплата"));
}

TEST(FinanceCategory, ColourNamesResolveExactlyAndEverythingElseIsIndigo)
{
    using S = DisplayColor::System;
    EXPECT_EQ(FinanceCategory::color(QStringLiteral("red")), DisplayColor::named(S::Red));
    EXPECT_EQ(FinanceCategory::color(QStringLiteral("gray")), DisplayColor::named(S::Gray));
    EXPECT_EQ(FinanceCategory::color(QStringLiteral("slate")), DisplayColor::rgb(0.3, 0.36, 0.45));
    EXPECT_EQ(FinanceCategory::color(QStringLiteral("forest")), DisplayColor::rgb(0.1, 0.48, 0.3));
    // "auto", the colour name a new transaction starts with, has no colour of its own here and
    // ends up as indigo like the unknown names.
    for (const char* other : {"Red", "auto", "", "indigo", "chartreuse"})
        EXPECT_EQ(FinanceCategory::color(QString::fromUtf8(other)), DisplayColor::named(S::Indigo)) << other;
}

// An empty text is still a value and differs from having none. The number 840 is not converted to
// text, and a bare JSON string or array does not count, because the value must be a member of an
// object.
TEST(SyncRecord, StringValueIsTheTextMemberValueOfAJsonObject)
{
    const std::vector<std::pair<QByteArray, std::optional<QString>>> cases{
        {R"({"value":"USD"})", QStringLiteral("USD")},
        {R"({"value":"","other":1})", QString()},
        {R"({"value":840})", std::nullopt},
        {R"(["USD"])", std::nullopt},
        {R"("USD")", std::nullopt},
        {"", std::nullopt},
        {"not json", std::nullopt},
        {R"({"currency":"USD"})", std::nullopt},
    };
    for (const auto& [payload, expected] : cases) {
        SyncRecord record(QStringLiteral("setting"), QStringLiteral("baseCurrency"), payload, Clock::now());
        // The payload is added to the failure text, since the cases share one loop and could not
        // be told apart otherwise.
        EXPECT_EQ(record.stringValue(), expected) << payload.constData();
    }
    // Adding or removing a stored entity has to be matched here. "account" must stay outside the
    // list.
    EXPECT_EQ(SyncRecord::storedEntities().size(), 5);
    EXPECT_TRUE(SyncRecord::storedEntities().contains(QStringLiteral("setting")));
    EXPECT_FALSE(SyncRecord::storedEntities().contains(QStringLiteral("account")));
}

} // namespace
