/*
 * Checks the settings screen's currency and theme choices and where each is kept. A currency
 * choice goes from the model to the preference and the CurrencyContextProvider, and under certain
 * conditions also into a "baseCurrency" record in the store, which a sync sends to the server. In
 * the other direction, a record inserted into the store changes what the model offers. Record
 * changes take effect after an event loop turn, so the tests finish one between a change and its
 * check. A theme choice is kept in Preferences and is visible at once.
 */
#include "App/ScreenKit/CurrencyContextProvider.h"
#include "App/Settings/SettingsModel.h"
#include "Platform/Http/HttpClient.h"
#include "Shared/AppTheme.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/SyncTestSupport.h"
#include "tests/unit/App/AppTestSupport.h"

#include <QAbstractItemModelTester>

namespace {

class SettingsModelTest : public ScreenTest {
protected:
    // The provider can be given the store only after the base class has set it up.
    void SetUp() override
    {
        ScreenTest::SetUp();
        provider.setStore(store.get());
    }

    // Finishing a turn first lets records inserted by the test take effect before the model reads
    // the currency. The environment is complete before the model receives it.
    std::unique_ptr<SettingsModel> open(ServerAccountStore& client)
    {
        finishEventLoopTurn();
        auto model = std::make_unique<SettingsModel>();
        environment.setStore(store.get());
        environment.setCurrencyContext(&provider);
        environment.setAccount(&client);
        model->setEnvironment(&environment);
        return model;
    }

    // The default stamp, 1700000000, is older than the 1715936400 at which the choice tests set
    // the clock, so an untouched record can be told from a rewritten one. The returned pointer
    // lets a test check later that the very same object was changed.
    std::shared_ptr<SyncRecord> addSetting(const QByteArray& payload, Instant updatedAt = Instants::fromSeconds(1700000000))
    {
        auto record = std::make_shared<SyncRecord>(QStringLiteral("setting"), QStringLiteral("baseCurrency"), payload, updatedAt);
        context().insert(record);
        return record;
    }

    // Uses the provider's own query, so the order of the records here is the order that query
    // gives the provider.
    std::vector<std::shared_ptr<SyncRecord>> settingRecords()
    {
        finishEventLoopTurn();
        return context().fetch(CurrencyContextProvider::baseCurrencySettings());
    }

    // A missing preference reads as an empty string and simply fails the comparison with a code.
    QString preference() const { return Preferences::standard().string(CurrencyContextProvider::currencyCodeKey).value_or(QString()); }

    CurrencyContextProvider provider;
};

QStringList labels(const ChoiceListModel& model)
{
    QStringList texts;
    for (const auto& choice : model.choices())
        texts << choice.label;
    return texts;
}

TEST_F(SettingsModelTest, OffersTheFourCodesAndASyncedOtherCodeFirst)
{
    auto settings = open(account());
    // Attached before the list changes, so the row signals sent while "NOK" comes and goes are
    // checked too. A broken model contract ends the run.
    QAbstractItemModelTester tester(settings->currencyChoiceModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(labels(*settings->currencyChoiceModel()), (QStringList{"RUB", "EUR", "USD", "SEK"}));
    EXPECT_EQ(settings->selectedCurrencyIndex(), 0);

    // "NOK" is not one of the four fixed codes, so it gets a row of its own at the top.
    addSetting(R"({"value":"NOK"})");
    finishEventLoopTurn();

    EXPECT_EQ(settings->baseCurrency(), QStringLiteral("NOK"));
    EXPECT_EQ(labels(*settings->currencyChoiceModel()), (QStringList{"NOK", "RUB", "EUR", "USD", "SEK"}));
    EXPECT_EQ(settings->selectedCurrencyIndex(), 0);

    // The options are counted with the synced code first.
    settings->chooseCurrency(2);
    finishEventLoopTurn();
    // Index 2 in NOK, RUB, EUR, USD, SEK is EUR. With EUR chosen the extra row disappears, and the
    // same code then stands at index 1.
    EXPECT_EQ(settings->baseCurrency(), QStringLiteral("EUR"));
    EXPECT_EQ(labels(*settings->currencyChoiceModel()), (QStringList{"RUB", "EUR", "USD", "SEK"}));
    EXPECT_EQ(settings->selectedCurrencyIndex(), 1);
}

struct ChoiceCase {
    const char* name;
    bool signedIn;
    // Without a value the server's contract is unknown, and the rows below expect the same outcome
    // as for contract 1.
    std::optional<qint64> contract;
    // Setting records there before the choice.
    int recordsBefore;
    // Whether a record holds the choice afterwards.
    bool recordWritten;
};

class CurrencyChoiceTest : public SettingsModelTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The preference is written in each case. A record is created only when signed in to a server with
// contract 2, but an existing record is updated whatever the server or session.
TEST_P(CurrencyChoiceTest, WritesThePreferenceAndTheRecordWhenTheServerKeepsItOrOneExists)
{
    const ChoiceCase& c = GetParam();
    // The clock stands still, so the stamp of a written record can be compared with Clock::now()
    // exactly.
    Clock::setNowForTesting(Instants::fromSeconds(1715936400));
    std::vector<std::shared_ptr<SyncRecord>> before;
    // The first record holds RUB and a second one SEK, so it is visible which of them was changed.
    for (int i = 0; i < c.recordsBefore; ++i)
        before.push_back(addSetting(i == 0 ? R"({"value":"RUB"})" : R"({"value":"SEK"})"));
    auto settings = open(account(c.signedIn, c.contract));

    // Index 1 of RUB, EUR, USD, SEK. A synced RUB adds no row, so the indexes are the same with
    // and without records.
    settings->chooseCurrency(1);
    finishEventLoopTurn();
    EXPECT_EQ(preference(), QStringLiteral("EUR"));
    EXPECT_EQ(provider.baseCurrency(), QStringLiteral("EUR"));
    EXPECT_EQ(settings->baseCurrency(), QStringLiteral("EUR"));

    // A later choice changes the same record.
    settings->chooseCurrency(2);
    finishEventLoopTurn();
    EXPECT_EQ(preference(), QStringLiteral("USD"));
    EXPECT_EQ(provider.baseCurrency(), QStringLiteral("USD"));

    const auto records = settingRecords();
    if (!c.recordWritten) {
        EXPECT_TRUE(records.empty());
        return;
    }
    // Two choices must not leave two new records: with none before, max(0, 1) expects one; with
    // two before, max(2, 1) expects two.
    ASSERT_EQ(records.size(), std::size_t(std::max(c.recordsBefore, 1)));
    EXPECT_EQ(records.front()->payload(), QByteArray(R"({"value":"USD"})"));
    EXPECT_EQ(records.front()->syncUpdatedAt(), Clock::now());
    EXPECT_EQ(records.front()->entityName(), QStringLiteral("setting"));
    EXPECT_EQ(records.front()->recordID(), QStringLiteral("baseCurrency"));
    // Compares pointers: the existing record is edited in place, not replaced by another with the
    // same id.
    if (c.recordsBefore > 0) {
        EXPECT_EQ(records.front(), before.front());
    }
    // Any further record stays as it was.
    for (std::size_t i = 1; i < records.size(); ++i) {
        EXPECT_EQ(records[i]->payload(), QByteArray(R"({"value":"SEK"})"));
        EXPECT_EQ(records[i]->syncUpdatedAt(), Instants::fromSeconds(1700000000));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, CurrencyChoiceTest,
                         ::testing::Values(ChoiceCase{"SignedOutNoRecord", false, std::nullopt, 0, false},
                                           ChoiceCase{"ContractOneNoRecord", true, 1, 0, false},
                                           ChoiceCase{"CapabilitiesUnknownNoRecord", true, std::nullopt, 0, false},
                                           ChoiceCase{"ContractTwoCreatesTheRecord", true, 2, 0, true},
                                           ChoiceCase{"SignedOutWithARecord", false, std::nullopt, 1, true},
                                           ChoiceCase{"ContractOneWithARecord", true, 1, 1, true},
                                           ChoiceCase{"OnlyTheFirstOfTwoRecords", true, 2, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsModelTest, ThemesInDeclarationOrderAndTheChoiceIsStoredByItsRawValue)
{
    auto settings = open(account());
    EXPECT_EQ(labels(*settings->themeChoiceModel()), (QStringList{"Системная", "Светлая", "Тёмная"}));
    EXPECT_EQ(settings->appTheme(), QStringLiteral("system"));
    EXPECT_EQ(settings->themeText(), QStringLiteral("Системная"));

    // Index 2 is the third label, "Тёмная", and is stored as the word "dark" rather than as a
    // number or label.
    settings->chooseTheme(2);

    EXPECT_EQ(Preferences::standard().string(AppThemes::preferenceKey), QStringLiteral("dark"));
    EXPECT_EQ(settings->selectedThemeIndex(), 2);
    EXPECT_EQ(settings->themeText(), QStringLiteral("Тёмная"));

    // A value written elsewhere shows at once; one that names no theme marks none.
    Preferences::standard().setString(AppThemes::preferenceKey, QStringLiteral("Light"));
    // The match is case-sensitive, so "Light" selects no row, while the text falls back to the
    // system theme.
    EXPECT_EQ(settings->selectedThemeIndex(), -1);
    EXPECT_EQ(settings->themeText(), QStringLiteral("Системная"));
}

// Follows a choice all the way: the model writes a record, which contract 2 allows without an
// earlier one, and the sync delivers it.
TEST_F(SettingsModelTest, AChosenCurrencyGoesToTheServerWithTheNextSync)
{
    FakeTalliskServer http;
    FakeSyncServer server{http};
    Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
    ServerAccountStore& client = account(true, 2);
    auto settings = open(client);

    settings->setBaseCurrency(QStringLiteral("SEK"));
    // Finishes the turn so that the choice has taken effect before the sync reads the store.
    finishEventLoopTurn();
    runTask(client.sync(&context()));

    const auto records = server.records();
    const auto sent = std::find_if(records.begin(), records.end(), [](const SyncChange& change) {
        return change.entity == QLatin1String("setting") && change.id == QLatin1String("baseCurrency");
    });
    // Stops here if no such record arrived, because sent is dereferenced next.
    ASSERT_NE(sent, records.end());
    EXPECT_EQ(sent->payload, QByteArray(R"({"value":"SEK"})"));
    EXPECT_EQ(provider.baseCurrency(), QStringLiteral("SEK"));
    // This fixture has no TearDown of its own to do it, so connections to the fake server are
    // dropped while http still exists.
    HttpClient::clearConnectionCache();
}

} // namespace
