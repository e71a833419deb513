/*
 * Fills a record context with a sample ledger: accounts, a rate, a transfer, categories, generated
 * operations for about 90 days and a few fixed ones. Ids are constants or derived from a counter,
 * dates are offsets from the given time, and the random seed is fixed, so a build repeats its data
 * for the same arguments. Budgets can be added and removed on their own, and a separate set brings
 * extreme amounts and long names. The functions only insert into or remove from the context;
 * saving is left to the caller.
 */
#include "tools/DemoLedger.h"

#include "Models/CustomCategory.h"
#include "Models/ExchangeRate.h"
#include "Models/FinanceAccount.h"
#include "Models/FinanceCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Models/MonthlyBudget.h"
#include "Platform/Calendar.h"

#include <QUuid>

#include <cmath>
#include <random>

namespace DemoLedger {

namespace {

// The ids of single operations are fixed so that callers can find these records again through the
// functions that return them as text.
const QUuid kExpense(QStringLiteral("{6f1c2d3e-0000-4000-8000-00000000e001}"));
const QUuid kAdjustment(QStringLiteral("{6f1c2d3e-0000-4000-8000-00000000a001}"));

// Sync ids and the ids handed to callers both use this form, so the two compare equal as plain
// strings.
QString lower(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toLower(); }

// Falls back to the given time itself when the calendar returns no interval for the month.
Instant monthStart(Instant now)
{
    const auto month = Calendar::monthInterval(now);
    return month ? month->start : now;
}

// The number selects the id: 1 gives b0d9e701-1234-4000-8000-000000000002. The final 2 keeps
// budgets apart from operations, whose counted ids end in 1. Name, icon and emoji are copied from
// the category, so the budget holds no link to it.
std::shared_ptr<MonthlyBudget> budget(std::uint32_t n, const FinanceCategory& category, double limit, Instant now)
{
    const QUuid id(0xb0d9e700u + n, 0x1234, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 2);
    auto b = std::make_shared<MonthlyBudget>(id, category.name, category.icon, category.emoji, limit, monthStart(now), now);
    b->setSyncID(lower(id));
    return b;
}

// Numbers from 0 belong to generated operations, while 900000 to 900002 and 900100 are taken by
// fixed ones. A count above 900000 would therefore produce the same id twice.
QUuid idFor(std::uint32_t n) { return QUuid(0x7a110000u + n, 0x1234, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1); }

// A category without a colour is stored as "auto". Passing no account or no currency leaves that
// field unset on the operation.
std::shared_ptr<FinanceTransaction> operation(const QUuid& id, double amount, Instant date, const FinanceCategory& category,
                                              TransactionKind kind, std::optional<QString> account,
                                              std::optional<QString> currency, Instant now)
{
    auto t = std::make_shared<FinanceTransaction>(id, amount, date, QString(), category.name, category.icon, category.emoji,
                                                  category.colorName.isEmpty() ? QStringLiteral("auto") : category.colorName,
                                                  false, kind, std::move(account), std::move(currency), now);
    t->setSyncID(lower(id));
    return t;
}

} // namespace

const QUuid kLongExpense(QStringLiteral("{6f1c2d3e-0000-4000-8000-00000000e0ff}"));

QString expenseID() { return lower(kExpense); }
QString longExpenseID() { return lower(kLongExpense); }
QString adjustmentID() { return lower(kAdjustment); }

// Meant to run once per context, as a second call inserts the same ids again. Besides the
// generated operations it adds eight fixed ones, so a count of 1000 leaves 1008. The built-in
// income list must not be empty and the expense list needs at least two entries, because both are
// indexed directly.
void fill(RecordContext& context, int operations, Instant now)
{
    // All draws come from this one sequence, so adding, removing or reordering a draw changes
    // every operation generated after it.
    std::mt19937 random(20240517);
    const auto day = std::chrono::hours(24);

    struct AccountSpec {
        const char* id;
        const char16_t* name;
        const char* currency;
        const char* icon;
    };
    const AccountSpec accounts[] = {
        {"a0000000-0000-4000-8000-000000000001", u"Наличные", "RUB", "banknote.fill"},
        {"a0000000-0000-4000-8000-000000000002", u"Карта", "RUB", "creditcard.fill"},
        {"a0000000-0000-4000-8000-000000000003", u"Доллары", "USD", "dollarsign.circle.fill"},
    };
    // The position in the array matters beyond this loop: operations and the transfer refer to
    // accounts by index, and the index also becomes the sort order.
    for (int i = 0; i < 3; ++i) {
        auto account = std::make_shared<FinanceAccount>(QString::fromLatin1(accounts[i].id), now);
        account->setName(QString::fromUtf16(accounts[i].name));
        account->setCurrency(QString::fromLatin1(accounts[i].currency));
        account->setIcon(QString::fromLatin1(accounts[i].icon));
        account->setSortOrder(i);
        // 400 days lies well before the oldest operation, so no account is younger than its own
        // entries.
        account->setCreatedAt(now - 400 * day);
        context.insert(account);
    }

    auto rate = std::make_shared<ExchangeRate>(QStringLiteral("r0000000-0000-4000-8000-000000000001"), now);
    rate->setFrom(QStringLiteral("USD"));
    rate->setTo(QStringLiteral("RUB"));
    // The same 92.5 appears in the scale used for the generated operations; change both together,
    // or dollar amounts no longer match the stored rate.
    rate->setRate(QStringLiteral("92.5"));
    rate->setDate(now - 2 * day);
    context.insert(rate);

    auto transfer = std::make_shared<FinanceTransfer>(QStringLiteral("t0000000-0000-4000-8000-000000000001"), now);
    transfer->setFromAccountID(QString::fromLatin1(accounts[1].id));
    transfer->setToAccountID(QString::fromLatin1(accounts[0].id));
    transfer->setAmount(5000);
    transfer->setDate(now - 10 * day);
    context.insert(transfer);

    auto coffee = std::make_shared<CustomCategory>(QUuid(QStringLiteral("{c0ffee00-0000-4000-8000-000000000001}")),
                                                   QStringLiteral("Кофе"), QStringLiteral("cup.and.saucer.fill"),
                                                   QStringLiteral("☕️"), QStringLiteral("brown"), TransactionKind::expense,
                                                   now - 90 * day, now);
    coffee->setSyncID(QStringLiteral("c0ffee00-0000-4000-8000-000000000001"));
    context.insert(coffee);
    // Generated coffee operations copy their name, icon and emoji from this stored category, so
    // the two agree.
    const FinanceCategory coffeeCategory = coffee->financeCategory();

    const auto& expense = FinanceCategory::expenseCategories();
    const auto& income = FinanceCategory::incomeCategories();
    const std::int64_t span = std::chrono::duration_cast<std::chrono::seconds>(90 * day).count();
    for (int i = 0; i < operations; ++i) {
        // The span is 7776000 seconds, so dates run from 2 hours to just under 90 days and 2 hours
        // ago. The two hours keep every generated operation older than the newest fixed ones.
        const Instant date = now - std::chrono::seconds(std::int64_t(random() % std::uint32_t(span))) - std::chrono::hours(2);
        // This one draw decides the account, the currency and the kind together. A remainder of 0
        // by three means no account, 1 the card and 2 the dollar account, so cash gets no
        // generated operations.
        const int roll = int(random() % 100);
        std::optional<QString> account;
        if (roll % 3 != 0)
            account = QString::fromLatin1(accounts[roll % 3].id);
        std::optional<QString> currency;
        if (roll < 6)
            currency = QStringLiteral("EUR");
        // Amounts are drawn in roubles; the dollar account books them in dollars, and an operation in
        // euros is in euros.
        const double scale = currency ? 1 / 100.0 : roll % 3 == 2 ? 1 / 92.5 : 1;
        // Rolls 0 to 3 are income, 4 to 19 coffee and the rest other expenses, or 4, 16 and 80
        // percent. Income always falls under the euro rule for rolls below 6: a draw of 20000 is
        // booked as 200 euros. A coffee of 250 roubles at roll 8 lands on the dollar account as
        // 2.70.
        if (roll < 4) {
            context.insert(operation(idFor(i), std::round((20000 + double(random() % 40000)) * scale * 100) / 100, date, income[random() % income.size()],
                                     TransactionKind::income, account, currency, now));
        } else if (roll < 20) {
            context.insert(operation(idFor(i), std::round((150 + double(random() % 250)) * scale * 100) / 100, date, coffeeCategory, TransactionKind::expense,
                                     account, currency, now));
        } else {
            // Every fourth roll is divided by ten, which mixes small purchases in with amounts of
            // up to 2999.99.
            const double amount = double(random() % 300000) / 100.0 / (roll % 4 == 0 ? 10 : 1);
            // The floor of 1 prevents zero amounts. At roll 20 a draw of 5000 means 50, then 5
            // after the division by ten, then 0.05 in dollars, which is raised to 1.
            context.insert(operation(idFor(i), std::max(std::round(amount * scale * 100) / 100, 1.0), date, expense[random() % expense.size()],
                                     TransactionKind::expense, account, currency, now));
        }
    }

    // What the accounts held before the three months.
    FinanceCategory opening{QString(), QStringLiteral("Корректировка"), QStringLiteral("slider.horizontal.3"), QString(),
                            QStringLiteral("gray")};
    // 95 days ago is earlier than any generated date, so the balances start from these sums. The
    // third is in dollars, hence 1800 against 95000 roubles.
    for (int i = 0; i < 3; ++i) {
        auto start = operation(idFor(900000 + i), i == 2 ? 1800 : 95000, now - 95 * day, opening, TransactionKind::income,
                               QString::fromLatin1(accounts[i].id), std::nullopt, now);
        start->setIsBalanceAdjustment(true);
        context.insert(start);
    }

    // The newest operations, which the home screen lists.
    const FinanceCategory& salary = income[0];
    // These three lie 40, 25 and 10 minutes back, each on a different account, and stay newer than
    // all generated operations.
    context.insert(operation(QUuid(QStringLiteral("{6f1c2d3e-0000-4000-8000-00000000e002}")), 1500, now - std::chrono::minutes(40),
                             salary, TransactionKind::income, QString::fromLatin1(accounts[2].id), std::nullopt, now));
    context.insert(operation(kExpense, 349.9, now - std::chrono::minutes(25), expense[0], TransactionKind::expense,
                             QString::fromLatin1(accounts[1].id), std::nullopt, now));
    context.insert(operation(QUuid(QStringLiteral("{6f1c2d3e-0000-4000-8000-00000000e003}")), 220, now - std::chrono::minutes(10),
                             coffeeCategory, TransactionKind::expense, QString::fromLatin1(accounts[0].id), std::nullopt, now));
    FinanceCategory adjustmentCategory{QString(), QStringLiteral("Корректировка"), QStringLiteral("slider.horizontal.3"), QString(),
                                       QStringLiteral("gray")};
    // Uses the id that adjustmentID returns, and carries the adjustment flag although its kind is
    // income.
    auto adjustment = operation(kAdjustment, 120, now - std::chrono::hours(30), adjustmentCategory, TransactionKind::income,
                                QString::fromLatin1(accounts[0].id), std::nullopt, now);
    adjustment->setIsBalanceAdjustment(true);
    context.insert(adjustment);

    // An old card, archived, that ended overdrawn.
    const QString oldCardID = QStringLiteral("a0000000-0000-4000-8000-000000000004");
    auto oldCard = std::make_shared<FinanceAccount>(oldCardID, now);
    oldCard->setName(QStringLiteral("Старая карта"));
    oldCard->setCurrency(QStringLiteral("RUB"));
    oldCard->setIcon(QStringLiteral("creditcard.fill"));
    oldCard->setColorName(QStringLiteral("orange"));
    oldCard->setSortOrder(3);
    oldCard->setIsArchived(true);
    oldCard->setCreatedAt(now - 400 * day);
    context.insert(oldCard);
    // The card gets no opening sum, so this single expense leaves it at -1250.40.
    context.insert(operation(idFor(900100), 1250.4, now - 60 * day, expense[1], TransactionKind::expense, oldCardID, std::nullopt, now));
}

// Reads the expense list up to index 3, so that needs at least four entries. The fourth budget has
// a limit of zero. Call removeBudgets before adding them again, because the ids are fixed.
void addBudgets(RecordContext& context, Instant now)
{
    const auto& expense = FinanceCategory::expenseCategories();
    // Spelled out with the values of the coffee category that fill stores, so no fetch is needed;
    // keep the two in step.
    const FinanceCategory coffee{QString(), QStringLiteral("Кофе"), QStringLiteral("cup.and.saucer.fill"), QStringLiteral("☕️"),
                                 QStringLiteral("brown")};
    context.insert(budget(1, expense[0], 3000, now));
    context.insert(budget(2, coffee, 6000, now));
    context.insert(budget(3, expense[1], 25000, now));
    context.insert(budget(4, expense[3], 0, now));
}

// Removes every budget in the context, including the one from fillLongValues and those that did
// not come from here.
void removeBudgets(RecordContext& context)
{
    for (const auto& b : context.fetch(FetchDescriptor<MonthlyBudget>{}))
        context.remove(b);
}

// Does not depend on fill: it brings its own category, rate and account, with ids that fill and
// addBudgets do not use.
void fillLongValues(RecordContext& context, Instant now)
{
    auto gifts = std::make_shared<CustomCategory>(QUuid(QStringLiteral("{c0ffee00-0000-4000-8000-000000000040}")),
                                                  QStringLiteral("Подарки коллегам и друзьям на праздники!"),
                                                  QStringLiteral("gift.fill"), QStringLiteral("🎁"), QStringLiteral("pink"),
                                                  TransactionKind::expense, now - std::chrono::hours(24), now);
    gifts->setSyncID(QStringLiteral("c0ffee00-0000-4000-8000-000000000040"));
    context.insert(gifts);
    const FinanceCategory category = gifts->financeCategory();

    auto rate = std::make_shared<ExchangeRate>(QStringLiteral("r0000000-0000-4000-8000-0000000000ff"), now);
    rate->setFrom(QStringLiteral("RUB"));
    rate->setTo(QStringLiteral("XPF"));
    // At 1.2 francs to the rouble, the large rouble expense below comes to about 1.2 trillion
    // francs, one digit longer than the amount itself.
    rate->setRate(QStringLiteral("1.2"));
    rate->setDate(now - std::chrono::hours(24));
    context.insert(rate);

    // The amount has 14 significant digits, which a double still holds exactly to the cent when
    // printed with two decimals.
    context.insert(operation(QUuid(QStringLiteral("{6f1c2d3e-0000-4000-8000-00000000e0fe}")), 999999999999.99,
                             now - std::chrono::hours(1), FinanceCategory::incomeCategories().front(), TransactionKind::income,
                             std::nullopt, std::nullopt, now));
    // Carries the id that longExpenseID returns, and joins the long category name with the large
    // amount in one operation.
    context.insert(operation(kLongExpense, 999999999999.99, now - std::chrono::minutes(20), category, TransactionKind::expense,
                             std::nullopt, QStringLiteral("RUB"), now));
    context.insert(budget(40, category, 999999999999.99, now));

    // An account with a long name holding the largest balance, in the long base currency.
    const QString savingsID = QStringLiteral("a0000000-0000-4000-8000-000000000040");
    auto savings = std::make_shared<FinanceAccount>(savingsID, now);
    savings->setName(QStringLiteral("Накопительный счёт на отпуск у моря"));
    savings->setCurrency(QStringLiteral("XPF"));
    savings->setIcon(QStringLiteral("banknote.fill"));
    savings->setColorName(QStringLiteral("teal"));
    savings->setCreatedAt(now - std::chrono::hours(48));
    context.insert(savings);
    // The only operation on this account, so its balance equals the full amount.
    context.insert(operation(QUuid(QStringLiteral("{6f1c2d3e-0000-4000-8000-00000000e100}")), 999999999999.99,
                             now - std::chrono::hours(2), FinanceCategory::incomeCategories().front(), TransactionKind::income,
                             savingsID, QStringLiteral("XPF"), now));
}

} // namespace DemoLedger
