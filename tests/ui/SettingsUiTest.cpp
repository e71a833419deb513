/*
 * Changes the currency and the theme through the settings screen and checks that each choice
 * reaches the row, the stored preferences and the running app or the home screen. A second test
 * follows the server row to the account screen. Before most taps the tests wait for the target to
 * appear and for the page stacks to settle.
 */
#include "App/ScreenKit/CurrencyContextProvider.h"
#include "tests/ui/AppWindowFixture.h"

namespace {

class SettingsUi : public AppWindowTest, public ::testing::WithParamInterface<WatchShape> {};

// Each test runs once for every entry of `kShapes`, with the shape's name at the end of the test
// name.
INSTANTIATE_TEST_SUITE_P(Shapes, SettingsUi, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SettingsUi, ACurrencyAndAThemeChosenHereShowEverywhereAtOnce)
{
    // Added before the window opens, so the home screen has a balance whose currency sign can be
    // seen to change.
    addTransaction(personalStore(), 1500, TransactionKind::income, QStringLiteral("Зарплата"), Clock::now());
    show(GetParam());
    tap(QStringLiteral("entrySettings"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("currencyRow")) != nullptr; }));
    waitForStacks();
    EXPECT_EQ(text(QStringLiteral("navigationTitle")), QStringLiteral("Настройки"));
    EXPECT_EQ(text(QStringLiteral("currencyRowValue")), QStringLiteral("RUB"));
    EXPECT_EQ(text(QStringLiteral("themeRowValue")), QStringLiteral("Системная"));
    // A fixed string, so it has to change together with the app's version.
    EXPECT_EQ(text(QStringLiteral("versionRowValue")), QStringLiteral("3.1.1"));
    expectReachable({"currencyRow", "themeRow", "serverEntry", "storageLabel", "versionRow"});

    tap(QStringLiteral("currencyRow"));
    // Choices are numbered from zero: `choice1` is the second entry, and `choice3` being there
    // means at least four are offered.
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("choice3")) != nullptr; }));
    waitForStacks();
    EXPECT_EQ(visibleItem(QStringLiteral("choice1"))->property("text").toString(), QStringLiteral("EUR"));
    expectReachable({"choice0", "choice3"});
    tap(QStringLiteral("choice1"));
    // Tapping a choice also returns to the settings, so no back tap is needed before reading the
    // row.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("currencyRowValue")) == QStringLiteral("EUR"); }));
    EXPECT_EQ(Preferences::standard().string(CurrencyContextProvider::currencyCodeKey), QStringLiteral("EUR"));

    // Has to be false beforehand, or the check after the choice would not show that the choice
    // made the difference.
    EXPECT_FALSE(app->dark());
    tap(QStringLiteral("themeRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("choice2")) != nullptr; }));
    EXPECT_EQ(visibleItem(QStringLiteral("choice2"))->property("text").toString(), QStringLiteral("Тёмная"));
    tap(QStringLiteral("choice2"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("themeRowValue")) == QStringLiteral("Тёмная"); }));
    EXPECT_EQ(Preferences::standard().string(AppThemes::preferenceKey), QStringLiteral("dark"));
    EXPECT_TRUE(app->dark());

    waitForStacks();
    tapInPlace(QStringLiteral("navigationBack"));
    // The amount is not converted: 1500 stays 1500 and only the sign changes. Both gaps are
    // no-break spaces, so ordinary ones would not match.
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("1\u00a0500\u00a0€"); }))
        << text(QStringLiteral("balanceText")).toStdString();
}

TEST_P(SettingsUi, ServerOpensTheServerScreen)
{
    show(GetParam());
    tap(QStringLiteral("entrySettings"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("serverEntry")) != nullptr; }));
    waitForStacks();
    QQuickItem* storage = visibleItem(QStringLiteral("storageLabel"));
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->property("text").toString(), QStringLiteral("Локально; синхронизация через сервер"));
    const auto parts = storage->childItems();
    // Only direct children are searched. The icon needs a non-empty text as well as its name, so
    // one that is named but has nothing to draw does not pass.
    EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [](QQuickItem* part) {
        return part->isVisible() && part->property("name").toString() == QStringLiteral("internaldrive.fill")
            && !part->property("text").toString().isEmpty();
    }));

    tap(QStringLiteral("serverEntry"));

    EXPECT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("ServerAccountView")) != nullptr; }));
    // Home, settings and server screen: three pages on the stack.
    EXPECT_EQ(depth(), 3);
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("navigationTitle")) == QStringLiteral("Сервер"); }));
}

} // namespace
