/*
 * Checks that PreferenceValue mirrors one key of the standard preferences, with the default
 * deciding both the fallback and the stored type. The preferences are shared, so each test starts
 * by clearing them.
 */
#include "App/ScreenKit/PreferenceValue.h"
#include "Platform/Preferences.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class PreferenceValueTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::standard().clear(); }

    static std::unique_ptr<PreferenceValue> bound(const QString& key, const QVariant& fallback)
    {
        auto value = std::make_unique<PreferenceValue>();
        // The default goes in before the key, so the value is read with the right type from the
        // first moment.
        value->setDefaultValue(fallback);
        value->setKey(key);
        return value;
    }
};

TEST_F(PreferenceValueTest, ReadsTheStoredValueOfTheDefaultsTypeAndFollowsChangesMadeElsewhere)
{
    auto theme = bound(QStringLiteral("appTheme"), QStringLiteral("system"));
    QSignalSpy changes(theme.get(), &PreferenceValue::valueChanged);
    EXPECT_EQ(theme->value(), QVariant(QStringLiteral("system")));

    Preferences::standard().setString(QStringLiteral("appTheme"), QStringLiteral("dark"));
    EXPECT_EQ(theme->value(), QVariant(QStringLiteral("dark")));
    // A value of another type reads as missing.
    Preferences::standard().setInteger(QStringLiteral("appTheme"), 7);
    EXPECT_EQ(theme->value(), QVariant(QStringLiteral("system")));
    Preferences::standard().setString(QStringLiteral("other"), QStringLiteral("light"));

    // Two changes: to "dark", then back to "system" when the integer 7 doesn't fit a text default.
    // Writing the key "other" must not count.
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(PreferenceValueTest, WritesWithTheDefaultsTypeAndResetBringsTheDefaultBack)
{
    auto count = bound(QStringLiteral("launches"), 0);
    auto code = bound(QStringLiteral("currencyCode"), QStringLiteral("RUB"));

    // Text goes in, but the default 0 is an integer, so 12 is stored as one.
    count->setValue(QStringLiteral("12"));
    code->setValue(QStringLiteral("EUR"));

    EXPECT_EQ(Preferences::standard().integer(QStringLiteral("launches")), 12);
    EXPECT_EQ(Preferences::standard().string(QStringLiteral("currencyCode")), QStringLiteral("EUR"));
    EXPECT_EQ(count->value().toLongLong(), 12);
    EXPECT_EQ(code->value(), QVariant(QStringLiteral("EUR")));

    // Reset removes the key instead of storing "RUB" under it.
    code->reset();
    EXPECT_FALSE(Preferences::standard().contains(QStringLiteral("currencyCode")));
    EXPECT_EQ(code->value(), QVariant(QStringLiteral("RUB")));
}

} // namespace
