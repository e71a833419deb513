/*
 * Fills a record context with generated accounts, transfers, rates and operations, and reads the
 * process's memory use. Accounts come first because transfers and operations refer to their ids.
 * Records are only inserted here; saving is left to the caller.
 */
#include "bench/support/LedgerGenerator.h"

#include "Models/ExchangeRate.h"
#include "Models/FinanceAccount.h"
#include "Models/FinanceCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"

#include <QFile>

#include <random>
#include <unistd.h>

void fillLedger(RecordContext& context, int transactions, int others, std::uint32_t seed)
{
    std::mt19937 random(seed);
    const QString currencies[] = {QStringLiteral("RUB"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GEL"),
                                  QStringLiteral("KZT")};
    const Instant now = Clock::now();
    // In microseconds, 94,608,000,000,000 in all; the LL makes the whole product 64-bit, as it
    // would overflow an int.
    const std::int64_t threeYears = 3LL * 365 * 24 * 3600 * 1000000;

    std::vector<QString> accountIDs;
    for (int i = 0; i < others; ++i) {
        auto account = std::make_shared<FinanceAccount>(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), now);
        account->setName(QStringLiteral("Счёт %1").arg(i));
        account->setCurrency(currencies[i % 5]);
        account->setSortOrder(i % 7);
        accountIDs.push_back(account->syncID());
        context.insert(account);

        auto transfer = std::make_shared<FinanceTransfer>(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), now);
        // The account of this round is already in the list, so the modulo never divides by zero.
        // Both ends come from the accounts made so far and may be the same one; in the first round
        // they must be.
        transfer->setFromAccountID(accountIDs[size_t(random()) % accountIDs.size()]);
        transfer->setToAccountID(accountIDs[size_t(random()) % accountIDs.size()]);
        transfer->setAmount(double(random() % 100000) / 100.0);
        if (i % 3 == 0)
            transfer->setToAmount(double(random() % 100000) / 100.0);
        transfer->setDate(now - std::chrono::microseconds(std::int64_t(random()) % threeYears));
        context.insert(transfer);

        auto rate = std::make_shared<ExchangeRate>(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), now);
        // Only USD, EUR and GEL get rates, each to RUB; KZT has none. For i = 47 the currency is
        // GEL, the rate is "67.47" and the date is 47 days back.
        rate->setFrom(currencies[1 + i % 3]);
        rate->setTo(QStringLiteral("RUB"));
        rate->setRate(QString::number(60 + i % 40) + QStringLiteral(".") + QString::number(i % 100));
        rate->setDate(now - std::chrono::hours(24 * (i % 365)));
        context.insert(rate);
    }

    const auto& expense = FinanceCategory::expenseCategories();
    const auto& income = FinanceCategory::incomeCategories();
    for (int i = 0; i < transactions; ++i) {
        const bool isIncome = random() % 10 == 0;
        const FinanceCategory& category = isIncome ? income[size_t(random()) % income.size()] : expense[size_t(random()) % expense.size()];
        const QUuid id = QUuid::createUuid();
        std::optional<QString> account;
        // With no accounts the second draw is skipped altogether, so the same seed gives different
        // operations for `others` = 0 than for a larger value.
        if (!accountIDs.empty() && random() % 2 == 0)
            account = accountIDs[size_t(random()) % accountIDs.size()];
        std::optional<QString> currency;
        if (random() % 4 == 0)
            currency = currencies[size_t(random()) % 5];
        auto t = std::make_shared<FinanceTransaction>(
            id, double(random() % 500000) / 100.0, now - std::chrono::microseconds(std::int64_t(random()) * 7919 % threeYears),
            i % 5 == 0 ? QStringLiteral("заметка %1").arg(i) : QString(), category.name, category.icon, QString(),
            QStringLiteral("auto"), false, isIncome ? TransactionKind::income : TransactionKind::expense, account, currency, now);
        // The sync id is the record's own UUID in lower case without braces, so both name the same
        // operation.
        t->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
        context.insert(t);
    }
}

std::int64_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident size in pages: 25,000 pages of 4,096 bytes make
    // 102,400,000 bytes. A file that cannot be opened or has too few fields gives 0.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}
