#include "Models/CustomCategory.h"
#include "Models/FinanceCategory.h"
#include "Models/FinanceAccount.h"
#include "Models/MonthlyBudget.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/RecordStore/FetchDescriptor.h"
#include "Platform/Translations.h"
#include "tests/ui/AppWindowFixture.h"

#include <QDateTime>

#include <tuple>

// The app in English: every screen, picker, sheet and confirmation walked as a finger would, on both
// faces, signed in and not. The ledger's own data (names, notes, categories) is written in English
// here, so any Cyrillic on the screen is a text the catalogue does not translate.
namespace {

bool hasCyrillic(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x052F; });
}

class EnglishUi : public AppWindowTest, public ::testing::WithParamInterface<std::tuple<WatchShape, bool>> {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        DeviceLocale::setForTesting(QStringLiteral("en_US"));
        ASSERT_TRUE(Translations::use(QStringLiteral("en")));
        HttpClient::setOfflineForTesting(true);
        Clock::setNowForTesting(Instants::fromMillis(QDateTime(QDate(2024, 5, 17), QTime(12, 0), kZone).toMSecsSinceEpoch()));
        Preferences::standard().setString(AppThemes::preferenceKey, QStringLiteral("light"));
        if (signedIn())
            signIn();
        fillLedger();
    }

    void TearDown() override
    {
        AppWindowTest::TearDown();
        Translations::use(QStringLiteral("ru"));
        HttpClient::setOfflineForTesting(false);
        HttpClient::clearConnectionCache();
    }

    const WatchShape& watch() const { return std::get<0>(GetParam()); }
    bool signedIn() const { return std::get<1>(GetParam()); }

    // A server that is never reached: the home screen's sync fails at once, with its text on show.
    void signIn() { restartSignedIn(QStringLiteral("http://127.0.0.1:9"), ServerCapabilities{2, true}); }

    // Operations in a custom category and a limit on it (over its limit), an operation and a limit in a
    // built-in category (stored under its Russian name, as every device stores it), an archived and a
    // live account, and operations without an account in a currency without a rate.
    void fillLedger()
    {
        RecordContext& store = personalStore();
        const Instant may = Instants::fromMillis(QDateTime(QDate(2024, 5, 1), QTime(0, 0), kZone).toMSecsSinceEpoch());
        store.insert(std::make_shared<CustomCategory>(QUuid::createUuid(), QStringLiteral("Books"), QStringLiteral("book.fill"),
                                                      QString(), QStringLiteral("mint"), TransactionKind::expense, Clock::now(),
                                                      Clock::now()));
        store.insert(std::make_shared<MonthlyBudget>(QUuid::createUuid(), QStringLiteral("Books"), QStringLiteral("book.fill"), QString(),
                                                     100, may, Clock::now()));
        for (const auto& [id, name, archived] : {std::tuple{"wallet", "Wallet", false}, std::tuple{"old-card", "Old card", true}}) {
            auto record = std::make_shared<FinanceAccount>(QString::fromLatin1(id), Clock::now());
            record->setName(QString::fromLatin1(name));
            record->setCurrency(QStringLiteral("RUB"));
            record->setIsArchived(archived);
            store.insert(record);
        }
        addTransaction(store, 250, TransactionKind::expense, QStringLiteral("Books"), Clock::now());
        const QString groceries = FinanceCategory::expenseCategories().front().name;
        addTransaction(store, 120, TransactionKind::expense, groceries, Clock::now() - std::chrono::hours(1));
        store.insert(std::make_shared<MonthlyBudget>(QUuid::createUuid(), groceries, QStringLiteral("cart.fill"), QString(), 5000, may,
                                                     Clock::now()));
        addTransaction(store, 1500, TransactionKind::income, QStringLiteral("Side gigs"), Clock::now() - std::chrono::hours(30));
        auto dollars = std::make_shared<FinanceTransaction>(QUuid::createUuid(), 20, Clock::now() - std::chrono::hours(2), QStringLiteral("Lunch"),
                                                            QStringLiteral("Books"), QStringLiteral("book.fill"), QString(),
                                                            QStringLiteral("auto"), false, TransactionKind::expense, std::nullopt,
                                                            QStringLiteral("USD"), Clock::now());
        store.insert(dollars);
        store.save();
    }

    // Every text on show on the screen now; those with Cyrillic in them, or cut, are reported where they are.
    QStringList shownTexts(const char* where)
    {
        waitForStacks();
        settle(150);
        QStringList texts;
        for (QQuickItem* text : visibleOfType("QQuickText")) {
            const QString value = text->property("text").toString();
            texts << value;
            EXPECT_FALSE(hasCyrillic(value)) << where << ": \"" << value.toStdString() << "\" ("
                                             << text->objectName().toStdString() << ") is not translated";
            // English runs longer than Russian in places: it still fits.
            EXPECT_FALSE(text->property("truncated").toBool()) << where << ": \"" << value.toStdString() << "\" is cut";
        }
        return texts;
    }

    void open(const char* screen, const char* how = "push")
    {
        show(watch());
        QMetaObject::invokeMethod(find(QStringLiteral("navigation")), how,
                                  Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/TalliskWatch/Screens/%1.qml").arg(QString::fromLatin1(screen)))),
                                  Q_ARG(QVariant, QVariantMap()));
        waitForStacks();
        ASSERT_TRUE(waitFor([&] { return visibleItem(QString::fromLatin1(screen)) != nullptr || screen == std::string("WatchAddTransactionView"); }))
            << screen;
    }

    // Taps the item, and reads the screen it leads to.
    void tapAndRead(const char* item, const char* where)
    {
        QQuickItem* found = visibleItem(QString::fromLatin1(item));
        ASSERT_NE(found, nullptr) << item;
        tap(found);
        shownTexts(where);
        tapInPlace(QStringLiteral("navigationBack"));
        waitForStacks();
    }
};

std::string faceAndSession(const ::testing::TestParamInfo<std::tuple<WatchShape, bool>>& info)
{
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_signedIn" : "_signedOut");
}

INSTANTIATE_TEST_SUITE_P(Faces, EnglishUi, ::testing::Combine(::testing::Values(kRectangular, kRound), ::testing::Bool()),
                         faceAndSession);

TEST_P(EnglishUi, TheHomeScreenAndItsSyncLineAreInEnglish)
{
    show(watch());
    if (signedIn()) {
        ASSERT_TRUE(waitFor([&] { return !account->isBusy(); }));
    }

    const QStringList texts = shownTexts("home");

    EXPECT_TRUE(texts.contains(QStringLiteral("Total balance"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Balance"))) << texts.join(u'|').toStdString();
    // The US locale writes the amounts.
    EXPECT_TRUE(texts.contains(QStringLiteral("+₽1,500"))) << texts.join(u'|').toStdString();
}

TEST_P(EnglishUi, EveryScreenItsPickersAndItsConfirmationsAreInEnglish)
{
    for (const char* screen : {"WatchTransactionsView", "WatchAnalyticsView", "WatchBudgetsView", "WatchCategoriesView",
                               "WatchBalanceAdjustmentView", "WatchSettingsView", "WatchLedgersView", "ServerAccountView",
                               "WatchAccountsView"}) {
        open(screen);
        shownTexts(screen);
    }

    open("WatchTransactionsView");
    tapAndRead("filterRow", "operations filter");
    open("WatchAnalyticsView");
    tapAndRead("periodRow", "analytics period");
    open("WatchSettingsView");
    tapAndRead("themeRow", "theme picker");
    open("WatchSettingsView");
    tapAndRead("currencyRow", "currency picker");
    open("WatchBudgetsView");
    tapInPlace(QStringLiteral("navigationAction"));
    shownTexts("budget editor");
    open("WatchCategoriesView");
    tapInPlace(QStringLiteral("navigationAction"));
    shownTexts("new category");
    tapAndRead("iconRow", "category icons");
    tapAndRead("colorRow", "category colours");
    tap(QStringLiteral("emojiToggle"));
    tapAndRead("emojiRow", "category presets");

    if (signedIn()) {
        open("ServerAccountView");
        tap(QStringLiteral("resyncButton"));
        shownTexts("resync confirmation");
        open("ServerAccountView");
        tap(QStringLiteral("logoutButton"));
        shownTexts("sign-out confirmation");
    }
}

TEST_P(EnglishUi, TheOperationFormItsKeypadAndItsPickersAreInEnglish)
{
    show(watch());
    tapInPlace(QStringLiteral("navigationAction"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_done")) != nullptr; }));
    shownTexts("keypad");
    tapInPlace(QStringLiteral("key_5"));
    tapInPlace(QStringLiteral("key_done"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("amountRow")) != nullptr; }));

    const QStringList form = shownTexts("form");
    tap(QStringLiteral("categoryRow"));
    const QStringList categories = shownTexts("category picker");
    tapInPlace(QStringLiteral("navigationBack"));
    waitForStacks();
    tapAndRead("dateRow", "date picker");
    if (signedIn())
        tapAndRead("accountRow", "account picker");

    // The built-in categories by their English names; the form names the first of them.
    EXPECT_TRUE(categories.contains(QStringLiteral("Groceries"))) << categories.join(u'|').toStdString();
    EXPECT_TRUE(categories.contains(QStringLiteral("Books"))) << categories.join(u'|').toStdString();
    EXPECT_TRUE(form.contains(QStringLiteral("Groceries"))) << form.join(u'|').toStdString();
    EXPECT_TRUE(form.contains(QStringLiteral("May 17 2024")) || form.contains(QStringLiteral("17 May 2024"))) << form.join(u'|').toStdString();
}

// Saving in English stores what saving in Russian stores: the records are the same on every device,
// whatever language each one shows.
TEST_P(EnglishUi, AnOperationSavedInEnglishStoresTheCategoryAsWritten)
{
    show(watch());
    tapInPlace(QStringLiteral("navigationAction"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_done")) != nullptr; }));
    tapInPlace(QStringLiteral("key_7"));
    tapInPlace(QStringLiteral("key_done"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("saveButton")) != nullptr; }));
    tap(QStringLiteral("saveButton"));

    ASSERT_TRUE(waitFor([&] { return personalStore().count<FinanceTransaction>() == 5; }));
    const auto all = personalStore().fetch(FetchDescriptor<FinanceTransaction>{});
    const auto saved = std::find_if(all.begin(), all.end(), [](const auto& operation) { return operation->amount() == 7; });
    ASSERT_NE(saved, all.end());
    EXPECT_EQ((*saved)->categoryName(), FinanceCategory::expenseCategories().front().name);
    EXPECT_EQ((*saved)->categoryName(), QStringLiteral("Продукты"));
}

} // namespace
