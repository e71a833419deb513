/*
 * Builds a ledger of operations and transfers in memory, without a store, together with the
 * currency context and the two date intervals that figures are computed over. Accounts and quotes
 * are made first, since the context is built from them and the records pick their accounts from
 * the same list. One random generator serves both loops in turn, so an added draw, or another
 * number of operations, changes everything generated after it.
 */
#include "bench/support/MoneyBenchData.h"

#include "Models/FinanceCategory.h"

#include <QUuid>

#include <array>
#include <random>

using namespace std::chrono_literals;

namespace {

constexpr std::array<const char*, 5> kCurrencies{"RUB", "USD", "EUR", "GBP", "KZT"};

// A copy with storage of its own, like a text read from a stored row.
QString own(const QString& text) { return QString(text.constData(), text.size()); }

// An absent text stays absent instead of becoming an empty one; the two are different values for
// an account or a currency.
std::optional<QString> own(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(own(*text)) : std::nullopt;
}

} // namespace

MoneyBenchLedger makeMoneyBenchLedger(int transactions, int transfers, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    // A fixed date instead of the clock keeps the records in the same place relative to the
    // intervals on every run. `now` is 15 June, so the second half of the month holds no records.
    const Instant monthStart = Instants::fromSeconds(1'717'200'000); // 2024-06-01 00:00 UTC
    const Instant now = monthStart + 14 * 24h;
    const Instant historyStart = now - 3 * 365 * 24h;

    std::vector<CurrencyContext::Account> accounts;
    for (int i = 0; i < 10; ++i) {
        // Among the ten accounts only number 5 has an empty currency; the others follow i % 5, so
        // 1 and 6 are both USD. Ids are derived from the index and repeat from run to run.
        const QString currency = i % 6 == 5 ? QString() : QString::fromLatin1(kCurrencies[i % 5]);
        accounts.push_back({QUuid::createUuidV5(QUuid(), QString::number(i)).toString(QUuid::WithoutBraces),
                            QStringLiteral("Счёт %1").arg(i), currency});
    }
    // USD to RUB has two quotes a day apart, so there is an older one to pass over. EUR is quoted
    // from the rouble: 0.0105 means about 95.24 RUB for one euro. The GBP rate has 23 significant
    // digits, more than a double can hold.
    const std::vector<RateQuote> quotes{
        {QStringLiteral("USD"), QStringLiteral("RUB"), QStringLiteral("92.5"), now - 24h, now - 24h},
        {QStringLiteral("USD"), QStringLiteral("RUB"), QStringLiteral("91.8"), now - 48h, now - 48h},
        {QStringLiteral("RUB"), QStringLiteral("EUR"), QStringLiteral("0.0105"), now - 24h, now - 24h},
        {QStringLiteral("GBP"), QStringLiteral("RUB"), QStringLiteral("117.34567890123456789012"), now - 24h, now - 24h},
        {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("0.92"), now - 24h, now - 24h},
    };

    // The month is 1 June to 1 July; the longer interval starts 335 days earlier and has the same
    // end, 365 days in all.
    MoneyBenchLedger ledger{{}, {}, CurrencyContext(QStringLiteral("RUB"), accounts, quotes, now),
                            DateInterval{monthStart, monthStart + 30 * 24h},
                            DateInterval{monthStart - 335 * 24h, monthStart + 30 * 24h}};

    const auto& expenseCategories = FinanceCategory::expenseCategories();
    const auto& incomeCategories = FinanceCategory::incomeCategories();
    std::uniform_int_distribution<std::int64_t> cents(1, 500000);
    std::uniform_int_distribution<std::int64_t> micros(Instants::toMicros(historyStart), Instants::toMicros(now));
    std::uniform_int_distribution<int> percent(0, 99);

    ledger.transactions.reserve(static_cast<std::size_t>(transactions));
    for (int i = 0; i < transactions; ++i) {
        const bool isIncome = percent(rng) < 30;
        const auto& categories = isIncome ? incomeCategories : expenseCategories;
        const FinanceCategory& category = categories[static_cast<std::size_t>(rng()) % categories.size()];
        // Amounts are stored rounded to cents; a few arrive from other clients with more digits.
        const double amount = percent(rng) == 0 ? static_cast<double>(cents(rng)) / 1000.0
                                                : static_cast<double>(cents(rng)) / 100.0;
        std::optional<QString> account;
        if (percent(rng) < 80)
            account = accounts[static_cast<std::size_t>(rng()) % accounts.size()].id;
        std::optional<QString> currency;
        // One draw decides between three cases: 0 to 29 picks a listed currency, 30 and 31 give
        // the lower-case code, and the remaining 68 in 100 leave the operation without a currency
        // of its own.
        if (const int p = percent(rng); p < 30)
            currency = QString::fromLatin1(kCurrencies[static_cast<std::size_t>(rng()) % kCurrencies.size()]);
        else if (p < 32)
            currency = QStringLiteral("usd");

        auto t = std::make_shared<FinanceTransaction>(
            QUuid::createUuid(), amount, Instants::fromMicros(micros(rng)), QString(), own(category.name),
            own(category.icon), own(category.emoji), own(category.colorName), percent(rng) < 2,
            isIncome ? TransactionKind::income : TransactionKind::expense, own(account), own(currency), now);
        // The constructor shares the kind's text with a literal; a setter keeps an equal value, so clear it first.
        const QString kind = own(t->kindRawValue());
        t->setKindRawValue(QString());
        t->setKindRawValue(kind);
        ledger.transactions.push_back(std::move(t));
    }

    ledger.transfers.reserve(static_cast<std::size_t>(transfers));
    for (int i = 0; i < transfers; ++i) {
        const auto& from = accounts[static_cast<std::size_t>(rng()) % accounts.size()];
        const auto& to = accounts[static_cast<std::size_t>(rng()) % accounts.size()];
        auto transfer = std::make_shared<FinanceTransfer>(QStringLiteral("transfer-%1").arg(i), now);
        transfer->setFromAccountID(own(from.id));
        transfer->setToAccountID(own(to.id));
        transfer->setAmount(static_cast<double>(cents(rng)) / 100.0);
        // A received amount is set only when the two currency texts differ. Accounts 1 and 6, both
        // USD, get none; account 5 with its empty currency differs from all the others and gets
        // one.
        if (from.currency != to.currency)
            transfer->setToAmount(static_cast<double>(cents(rng)) / 100.0);
        transfer->setDate(Instants::fromMicros(micros(rng)));
        ledger.transfers.push_back(std::move(transfer));
    }
    return ledger;
}
