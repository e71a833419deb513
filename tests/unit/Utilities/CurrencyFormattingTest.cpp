/*
 * Checks the text that formattedCurrency gives for an amount and a currency code under a device
 * locale forced through DeviceLocale::setForTesting. The expected strings are spelled out in full,
 * so grouping, decimal mark, sign, symbol side and the number of decimals are all pinned. The
 * forced locale is static state that outlives a test body, so the fixture clears it after each
 * test.
 */
#include "Platform/DeviceLocale.h"
#include "Utilities/CurrencyFormatting.h"
#include "tests/unit/Utilities/MoneyFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class CurrencyFormattingTest : public ::testing::Test {
protected:
    // Runs even when an assertion has ended the test early, so a forced locale can't leak into the
    // next test.
    void TearDown() override { DeviceLocale::setForTesting(std::nullopt); }
};

} // namespace

TEST_F(CurrencyFormattingTest, ShowsWholeUnitsBareAndAnyCentsWithTwoDigits)
{
    struct Case {
        const char* locale;
        double amount;
        const char* code;
        QString expected;
    };
    // Russian output puts U+00A0 between groups and before the symbol. It prints like a plain
    // space, so a mismatch is hard to spot in a failure message.
    const QChar nbsp(0x00A0);
    const Case cases[] = {
        {"ru_RU", 1500, "RUB", QStringLiteral("1") + nbsp + QStringLiteral("500") + nbsp + QStringLiteral("₽")},
        {"ru_RU", 12.5, "USD", QStringLiteral("12,50") + nbsp + QStringLiteral("$")},
        {"ru_RU", -1234.5, "rub", QStringLiteral("-1") + nbsp + QStringLiteral("234,50") + nbsp + QStringLiteral("₽")},
        {"en_US", 1500, "USD", QStringLiteral("$1,500")},
        {"en_US", 12.5, "RUB", QStringLiteral("₽12.50")},
        {"en_US", 0.125, "EUR", QStringLiteral("€0.13")},  // half away from zero, not to even
        {"en_US", -0.125, "EUR", QStringLiteral("-€0.13")},
        {"en_US", 2.675, "USD", QStringLiteral("$2.68")},  // the written value, not the binary one below it
        {"en_US", 1.999, "USD", QStringLiteral("$2")},     // a whole number of units once in cents
        {"en_US", 0.1 + 0.2, "USD", QStringLiteral("$0.30")},
        {"en_US", 0, "USD", QStringLiteral("$0")},
        // Nothing left once in cents has no sign.
        {"ru_RU", -0.004, "RUB", QStringLiteral("0") + nbsp + QStringLiteral("₽")},
        {"ru_RU", -0.0, "RUB", QStringLiteral("0") + nbsp + QStringLiteral("₽")},
        {"en_US", -0.004, "USD", QStringLiteral("$0")},
        {"en_US", -0.005, "USD", QStringLiteral("-$0.01")},
        {"en_US", 12.5, "", QStringLiteral("12.50")},
        {"en_US", 12.5, "ABCD", QStringLiteral("12.50") + nbsp + QStringLiteral("ABCD")},
    };
    for (const Case& c : cases) {
        DeviceLocale::setForTesting(QString::fromLatin1(c.locale));
        EXPECT_EQ(formattedCurrency(c.amount, QString::fromLatin1(c.code)), c.expected)
            << c.locale << " " << c.amount << " " << c.code;
    }
}

TEST_F(CurrencyFormattingTest, FollowsLaterLocaleChanges)
{
    // The same call runs under two locales in one process: a format cached on the first call and
    // not refreshed would still give ₽1,500 after the switch.
    DeviceLocale::setForTesting(QStringLiteral("en_US"));
    const QString before = formattedCurrency(1500, QStringLiteral("RUB"));
    DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
    const QString after = formattedCurrency(1500, QStringLiteral("RUB"));

    EXPECT_EQ(before, QStringLiteral("₽1,500"));
    EXPECT_EQ(after, QStringLiteral("1\u00A0500\u00A0₽"));
}

TEST_F(CurrencyFormattingTest, NonFiniteAmountsStillGiveText)
{
    DeviceLocale::setForTesting(QStringLiteral("en_US"));

    // Infinity and NaN have no cents to show, so the test asks for some text and leaves its
    // wording open.
    EXPECT_FALSE(formattedCurrency(std::numeric_limits<double>::infinity(), QStringLiteral("USD")).isEmpty());
    EXPECT_FALSE(formattedCurrency(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("USD")).isEmpty());
}
