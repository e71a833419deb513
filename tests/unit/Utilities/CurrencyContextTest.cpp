/*
 * Tests the choice of exchange rates, the conversion of amounts into a base currency and the
 * naming of account currencies and titles. CurrencyConverter is checked first with hand-made
 * quotes, then CurrencyContext, which holds a converter beside its accounts. The last part stores
 * records in an in-memory container, fetches them and passes them to buildCurrencyContext,
 * checking that the stored fields reach the same lookups. The tests pass kDay as the moment of
 * evaluation instead of reading the clock, so results don't change with the day they run.
 */
#include "Models/FinanceAccount.h"
#include "Models/SyncRecord.h"
#include "Platform/RecordStore/RecordContainer.h"
#include "Utilities/BuildCurrencyContext.h"
#include "Utilities/CurrencyContext.h"
#include "tests/unit/Utilities/MoneyFixtures.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Falls on 2023-11-14 at 22:13:20 UTC. It serves both as the default quote date and as the moment
// of evaluation, so a default quote is just valid.
const Instant kDay = Instants::fromSeconds(1'700'000'000);

// The two instants are easy to swap: the first is the day the rate applies to, the second when the
// quote was last changed. Ranking treats them differently.
RateQuote quote(const char* from, const char* to, const char* rate, Instant date = kDay, Instant updatedAt = kDay)
{
    return RateQuote{QString::fromLatin1(from), QString::fromLatin1(to), QString::fromLatin1(rate), date, updatedAt};
}

// Folds the chosen rate and its direction into one string, so a test sees at once which quote won.
// Inverse means the quote runs from the base to the currency and has to be divided by; nullopt
// means no usable quote.
std::optional<std::string> chosenRate(const CurrencyConverter& converter, const char* code)
{
    const auto found = converter.best().find(QString::fromLatin1(code));
    if (found == converter.best().end())
        return std::nullopt;
    return found->second.rate.toString() + (found->second.inverse ? " inverse" : "");
}

} // namespace

// The inverse quote is an hour newer, so it would win if update time were weighed before
// direction. Both input orders are tried because a result that leaned on order would pass in one
// of them.
TEST(CurrencyConverter, DirectQuoteBeatsInverseOnTheSameDateWhateverTheUpdateTimes)
{
    for (const bool directFirst : {true, false}) {
        const RateQuote direct = quote("EUR", "RUB", "100", kDay, kDay);
        const RateQuote inverse = quote("RUB", "EUR", "0.0105", kDay, kDay + 1h);
        const std::vector<RateQuote> quotes =
            directFirst ? std::vector{direct, inverse} : std::vector{inverse, direct};

        const CurrencyConverter converter(QStringLiteral("RUB"), quotes, kDay);

        EXPECT_EQ(chosenRate(converter, "EUR"), "100") << directFirst;
    }
}

// Each criterion counts only when the ones before it are equal. In the mixed cases the loser is
// better on the lower criteria, so a swapped comparison changes the result.
TEST(CurrencyConverter, RanksByDateThenDirectnessThenUpdateThenInputOrder)
{
    struct Case {
        const char* name;
        std::vector<RateQuote> quotes;
        const char* expected;
    };
    // Example: the inverse 0.011 wins although the direct 90 was updated two days after it,
    // because its date is a day later. In the case expecting 92, one second of date outweighs two
    // days of update time.
    const Case cases[] = {
        {"later update wins", {quote("USD", "RUB", "90", kDay, kDay), quote("USD", "RUB", "91", kDay, kDay + 1s)}, "91"},
        {"earlier update loses", {quote("USD", "RUB", "91", kDay, kDay + 1s), quote("USD", "RUB", "90", kDay, kDay)}, "91"},
        {"full tie keeps the first", {quote("USD", "RUB", "90"), quote("USD", "RUB", "91")}, "90"},
        {"later date beats directness",
         {quote("USD", "RUB", "90", kDay - 24h, kDay), quote("RUB", "USD", "0.011", kDay, kDay - 48h)},
         "0.011 inverse"},
        {"later date beats a later update",
         {quote("USD", "RUB", "92", kDay, kDay - 24h), quote("USD", "RUB", "90", kDay - 1s, kDay + 24h)},
         "92"},
        {"inverse tie keeps the first", {quote("RUB", "USD", "0.011"), quote("rub", "usd", "0.012")}, "0.011 inverse"},
    };
    for (const Case& c : cases) {
        const CurrencyConverter converter(QStringLiteral("RUB"), c.quotes, kDay);
        EXPECT_EQ(chosenRate(converter, "USD"), c.expected) << c.name;
    }
}

TEST(CurrencyConverter, SkipsQuotesThatCannotServe)
{
    // The first quote is a single second past the moment of evaluation; quotes dated exactly kDay
    // are accepted in the other tests, so the bound is inclusive.
    const std::vector<RateQuote> quotes{
        quote("USD", "RUB", "90", kDay + 1s),  // not valid yet
        quote("USD", "EUR", "0.9"),            // between two other currencies
        quote("GBP", "RUB", "1,5"),            // unreadable
        quote("CHF", "RUB", "0"),              // zero
        quote("JPY", "RUB", "-1"),             // negative
        quote("rub", "RUB", "2"),              // the base to itself
    };

    const CurrencyConverter converter(QStringLiteral("rub"), quotes, kDay);

    EXPECT_EQ(converter.base(), QStringLiteral("RUB"));
    EXPECT_TRUE(converter.best().empty());
    // A missing rate gives nullopt rather than zero. Zero itself needs no rate, and an amount
    // already in the base passes through unchanged, whatever the case of the code.
    EXPECT_EQ(converter.toBase(10000, QStringLiteral("USD")), std::nullopt);
    EXPECT_EQ(converter.toBase(0, QStringLiteral("USD")), 0);
    EXPECT_EQ(converter.toBase(500, QStringLiteral("rub")), 500);
}

// A direct quote multiplies: 10000 × 92.5 = 925000. An inverse one divides: 10000 / 0.0105 =
// 952380.95, which gives 952381, so the result is rounded and not cut off. Negative amounts keep
// their sign.
TEST(CurrencyConverter, ConvertsWithTheChosenQuoteInEitherDirection)
{
    const CurrencyConverter converter(QStringLiteral("RUB"),
                                      {quote("usd", "rub", "92.5"), quote("RUB", "EUR", "0.0105")}, kDay);

    EXPECT_EQ(converter.toBase(10000, QStringLiteral("usd")), 925000);
    EXPECT_EQ(converter.toBase(-10000, QStringLiteral("USD")), -925000);
    EXPECT_EQ(converter.toBase(10000, QStringLiteral("EUR")), 952381);
}

TEST(CurrencyContext, ResolvesCurrenciesOfAccountsAndOperations)
{
    // Account ids compare without regard to case, so Card-1 and CARD-1 are one key and the last
    // entry, in euros, stands. The currency codes are lower case on purpose, since lookups return
    // them in upper case.
    const CurrencyContext context(QStringLiteral("rub"),
                                  {{QStringLiteral("Card-1"), QStringLiteral("Карта"), QStringLiteral("usd")},
                                   {QStringLiteral("cash"), QStringLiteral("Наличные"), QString()},
                                   {QStringLiteral("CARD-1"), QStringLiteral("Карта 2"), QStringLiteral("eur")}},
                                  {}, kDay);

    EXPECT_EQ(context.converter().base(), QStringLiteral("RUB"));
    EXPECT_EQ(context.accountCurrency(QStringLiteral("card-1")), QStringLiteral("EUR")) << "a later account overwrites";
    EXPECT_EQ(context.accountCurrency(QStringLiteral("CASH")), QStringLiteral("RUB")) << "no currency counts in the base";
    EXPECT_EQ(context.accountCurrency(QStringLiteral("gone")), QStringLiteral("RUB"));
    EXPECT_EQ(context.accountCurrency(std::optional<QString>()), QStringLiteral("RUB"));

    // An operation's own currency comes first, then its account's, then the base. An empty string
    // counts as no currency, just like nullopt, so the second check falls through to the account.
    EXPECT_EQ(context.currency(expense(1, QStringLiteral("usd"), QStringLiteral("cash"))), QStringLiteral("USD"));
    EXPECT_EQ(context.currency(expense(1, QString(), QStringLiteral("card-1"))), QStringLiteral("EUR"));
    EXPECT_EQ(context.currency(expense(1, std::nullopt, QStringLiteral("gone"))), QStringLiteral("RUB"));
    EXPECT_EQ(context.currency(expense(1)), QStringLiteral("RUB"));
}

// An unknown id and no id are different answers: the first yields the placeholder title for a
// deleted account, the second yields no title.
TEST(CurrencyContext, TitlesAccountsAndNamesDeletedOnes)
{
    const CurrencyContext context(QStringLiteral("RUB"), {{QStringLiteral("cash"), QStringLiteral("Наличные"), QString()}},
                                  {}, kDay);

    EXPECT_EQ(context.accountTitle(QStringLiteral("CASH")), QStringLiteral("Наличные"));
    EXPECT_EQ(context.accountTitle(QStringLiteral("card")), QStringLiteral("Удалённый счёт"));
    EXPECT_EQ(context.accountTitle(std::nullopt), std::nullopt);
}

// The default context holds no rates, so both codes lack one. USD is passed first but EUR is named
// first, which shows the text is ordered by code.
TEST(CurrencyContext, WarnsOfMissingRatesInCodeOrder)
{
    const CurrencyContext& context = CurrencyContext::defaultContext();

    EXPECT_EQ(context.missingRateWarning({}), std::nullopt);
    EXPECT_EQ(context.missingRateWarning({QStringLiteral("USD"), QStringLiteral("EUR")}),
              QStringLiteral("нет курса EUR→RUB, нет курса USD→RUB"));
}

// Also ties a default-constructed context to the shared one: both count in RUB.
TEST(CurrencyContext, DefaultHasBaseRubAndNothingElse)
{
    const CurrencyContext& context = CurrencyContext::defaultContext();

    EXPECT_EQ(context.converter().base(), QStringLiteral("RUB"));
    EXPECT_TRUE(context.converter().best().empty());
    EXPECT_TRUE(context.accountCurrencies().isEmpty());
    EXPECT_EQ(CurrencyContext().converter().base(), QStringLiteral("RUB"));
}

// Gives each test a fresh in-memory store. Inserts and fetches go through the same mainContext
// with no save between them, so build sees records as soon as they are inserted.
class BuildCurrencyContextTest : public ::testing::Test {
protected:
    void SetUp() override { store = openMemoryStore(); }

    // Takes raw bytes rather than a currency code so that tests can store malformed or wrongly
    // typed JSON.
    void addSetting(const QByteArray& payload)
    {
        store->mainContext().insert(std::make_shared<SyncRecord>(QStringLiteral("setting"), QStringLiteral("baseCurrency"),
                                                                 payload, kDay));
    }

    // Fetches the base-currency setting by both entity name and record id, but accounts and rates
    // without a condition, so leaving any out would be up to buildCurrencyContext. The preference
    // is the fallback base.
    CurrencyContext build(const QString& preference = QStringLiteral("RUB"))
    {
        RecordContext& context = store->mainContext();
        const auto settings = context.fetch(FetchDescriptor<SyncRecord>{
            {Condition::equal("entityName", QStringLiteral("setting")),
             Condition::equal("recordID", QStringLiteral("baseCurrency"))}});
        return buildCurrencyContext(settings, context.fetch(FetchDescriptor<FinanceAccount>{}),
                                    context.fetch(FetchDescriptor<ExchangeRate>{}), preference, kDay);
    }

    std::shared_ptr<RecordContainer> store;
};

// A text value is taken even when empty, while a number, broken JSON or a missing record falls
// back. The preference is KZT, not the helper's default RUB, so a fallback can't be mistaken for a
// built-in base.
TEST_F(BuildCurrencyContextTest, BaseComesFromTheSettingRecordElseThePreference)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> payload;
        QString expected;
    };
    const Case cases[] = {
        {"text value", QByteArray(R"({"value":"usd"})"), QStringLiteral("USD")},
        {"empty text stays empty", QByteArray(R"({"value":""})"), QString()},
        {"number falls back", QByteArray(R"({"value":5})"), QStringLiteral("KZT")},
        {"not JSON falls back", QByteArray("{"), QStringLiteral("KZT")},
        {"no record", std::nullopt, QStringLiteral("KZT")},
    };
    for (const Case& c : cases) {
        // Replaces the store from SetUp for each row; otherwise the setting of an earlier row
        // would still be found in the "no record" case.
        store = openMemoryStore();
        if (c.payload)
            addSetting(*c.payload);
        // A decoy under the same entity name. EUR is no expected result, so picking the wrong
        // setting would show at once.
        store->mainContext().insert(std::make_shared<SyncRecord>(QStringLiteral("setting"), QStringLiteral("theme"),
                                                                 QByteArray(R"({"value":"EUR"})"), kDay));

        EXPECT_EQ(build(QStringLiteral("KZT")).converter().base(), c.expected) << c.name;
    }
}

// Being archived must not hide an account, because older operations may still refer to it by id.
TEST_F(BuildCurrencyContextTest, TakesEveryAccountAndEveryRateWithItsUpdateTime)
{
    auto archived = std::make_shared<FinanceAccount>(QStringLiteral("Deposit-1"), kDay);
    archived->setName(QStringLiteral("Вклад"));
    archived->setCurrency(QStringLiteral("USD"));
    archived->setIsArchived(true);
    store->mainContext().insert(archived);
    // Two quotes of one date: only their update times tell them apart.
    for (const auto& [id, rate, updated] : {std::tuple{"r1", "91", kDay + 1s}, std::tuple{"r2", "90", kDay}}) {
        // The update time goes in through the constructor and the quote date through setDate. The
        // dates are equal, so r1 wins by its later update and 100 converts to 100 × 91 = 9100;
        // picking r2 would give 9000.
        auto record = std::make_shared<ExchangeRate>(QString::fromLatin1(id), updated);
        record->setFrom(QStringLiteral("USD"));
        record->setTo(QStringLiteral("RUB"));
        record->setRate(QString::fromLatin1(rate));
        record->setDate(kDay);
        store->mainContext().insert(record);
    }

    const CurrencyContext context = build();

    EXPECT_EQ(context.accountCurrency(QStringLiteral("deposit-1")), QStringLiteral("USD"));
    EXPECT_EQ(context.accountTitle(QStringLiteral("deposit-1")), QStringLiteral("Вклад"));
    EXPECT_EQ(context.converter().toBase(100, QStringLiteral("USD")), 9100);
}
