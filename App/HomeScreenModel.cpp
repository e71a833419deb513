/*
 * Computes the home screen's balance, monthly sums and newest operations from live queries over
 * the whole store. A change in a query, the store or the currency context leads to
 * scheduleRefresh, which folds several changes into one queued refresh, and refresh then rebuilds
 * everything and emits figuresChanged once. Until the component is complete nothing is scheduled,
 * and componentComplete makes up for it with a direct refresh. The periodic sync follows `active`
 * in the same way.
 */
#include "App/HomeScreenModel.h"

#include "Models/FinanceCategory.h"
#include "Platform/Calendar.h"
#include "Shared/ServerSync/ServerAccountStore.h"
#include "Shared/TalliskPalette.h"
#include "Utilities/CurrencyFormatting.h"
#include "Utilities/FinanceCalculations.h"
#include "Views/Components/PaletteColors.h"

#include <QVariantMap>

namespace {

// Gives the periodic sync a finished task when the client or the store is absent.
QCoro::Task<> noSync() { co_return; }

// The text is UTF-16 because it holds Cyrillic; the other fields are plain ASCII and are read as
// Latin-1.
struct FeatureEntry {
    const char16_t* text;
    const char* symbol;
    const char* screen;
    const char* objectName;
    bool needsAccounts;
};

constexpr FeatureEntry kFeatureEntries[] = {
    {u"Счета", "creditcard", "WatchAccountsView", "entryAccounts", true},
    {u"Аналитика", "chart.xyaxis.line", "WatchAnalyticsView", "entryAnalytics", false},
    {u"Все операции", "list.bullet.rectangle", "WatchTransactionsView", "entryTransactions", false},
    {u"Бюджеты", "target", "WatchBudgetsView", "entryBudgets", false},
    {u"Категории", "square.grid.2x2", "WatchCategoriesView", "entryCategories", false},
    {u"Корректировка", "slider.horizontal.3", "WatchBalanceAdjustmentView", "entryBalanceAdjustment", false},
    {u"Настройки", "gearshape", "WatchSettingsView", "entrySettings", false},
};

} // namespace

HomeScreenModel::HomeScreenModel(QObject* parent)
    : ScreenModel(parent), m_periodicSync([this]() -> QCoro::Task<> {
          // Evaluated when each run starts: the store and client of that moment.
          if (account() && store())
              return account()->sync(&store()->context());
          return noSync();
      })
{
    connect(this, &ScreenModel::contextChanged, this, &HomeScreenModel::scheduleRefresh);
    // Gives the texts a value before a store is attached: without queries, refresh works on empty
    // lists.
    refresh();
}

HomeScreenModel::~HomeScreenModel() = default;

// The QML engine calls this before it sets the properties, so their setters find m_complete false
// and start nothing yet.
void HomeScreenModel::classBegin() { m_complete = false; }

void HomeScreenModel::componentComplete()
{
    m_complete = true;
    // The first frame shows real figures, not a blank card filled in a turn later.
    refresh();
    // Starts the sync if `active` was set during creation, when setActive could only store it.
    m_periodicSync.setRunning(m_active);
}

// Replaces both queries so that they read from the new store, or drops them when there is none.
// Destroying the old ones also ends their connections to this model.
void HomeScreenModel::storeAttached()
{
    m_transactions.reset();
    m_transfers.reset();
    if (LedgerStore* ledger = store()) {
        // Newest first, since refresh takes the recent rows from the front of this list; the sums
        // do not need the order.
        m_transactions = std::make_unique<LiveQuery<FinanceTransaction>>(
            ledger->context(), FetchDescriptor<FinanceTransaction>{{}, {SortKey{"date", false}}});
        m_transfers = std::make_unique<LiveQuery<FinanceTransfer>>(ledger->context(), FetchDescriptor<FinanceTransfer>{});
        connect(m_transactions.get(), &LiveQueryBase::changed, this, &HomeScreenModel::scheduleRefresh);
        connect(m_transfers.get(), &LiveQueryBase::changed, this, &HomeScreenModel::scheduleRefresh);
    }
    // Also reached without a store, so the figures of the former one do not stay on screen.
    scheduleRefresh();
}

void HomeScreenModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    if (m_complete)
        m_periodicSync.setRunning(active);
}

// Built anew on each call, so the accounts entry follows the server's support at that moment. The
// keys are what the delegates read.
QVariantList HomeScreenModel::featureEntries() const
{
    const bool accounts = showsAccounts();
    QVariantList entries;
    for (const FeatureEntry& entry : kFeatureEntries) {
        if (entry.needsAccounts && !accounts)
            continue;
        entries.append(QVariantMap{{QStringLiteral("text"), QString::fromUtf16(entry.text)},
                                   {QStringLiteral("symbol"), QString::fromLatin1(entry.symbol)},
                                   {QStringLiteral("screen"), QString::fromLatin1(entry.screen)},
                                   {QStringLiteral("objectName"), QString::fromLatin1(entry.objectName)}});
    }
    return entries;
}

// However many changes arrive before the queued call runs, they cause one refresh.
void HomeScreenModel::scheduleRefresh()
{
    if (m_refreshScheduled || !m_complete)
        return;
    m_refreshScheduled = true;
    // Queued, so that the work starts after the current handlers have returned. With `this` as the
    // context object, Qt drops the call if the model is destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        // A direct refresh in the meantime has cleared the flag and already did the work, so this
        // call then does nothing.
        if (m_refreshScheduled)
            refresh();
    }, Qt::QueuedConnection);
}

// Clears the flag first, so a change during the work can schedule the next refresh.
void HomeScreenModel::refresh()
{
    m_refreshScheduled = false;
    static const std::vector<std::shared_ptr<FinanceTransaction>> noTransactions;
    static const std::vector<std::shared_ptr<FinanceTransfer>> noTransfers;
    // The static empty lists let both cases bind to a list that outlives the reference.
    const auto& transactions = m_transactions ? m_transactions->results() : noTransactions;
    const auto& transfers = m_transfers ? m_transfers->results() : noTransfers;
    const CurrencyContext& context = this->context();
    const QString& base = context.converter().base();

    m_total = FinanceCalculations::totalBalance(transactions, transfers, context);
    // Only the month's income and expense are limited to the interval; the balance above counts
    // operations of any date.
    m_month = FinanceCalculations::summary(transactions, monthInterval(Clock::now()), context);
    // Cents to units for display: 5050 becomes 50.5.
    m_balanceText = formattedCurrency(static_cast<double>(m_total.cents) / 100.0, base);
    m_incomeText = formattedCurrency(m_month.income, base);
    m_expenseText = formattedCurrency(m_month.expense, base);
    m_missingRateWarning = context.missingRateWarning(missingRates(m_total, m_month)).value_or(QString());

    // The list is rebuilt from nothing, so without this the rows would pile up at each refresh.
    m_recent.clear();
    // The query is sorted newest first.
    for (std::size_t i = 0; i < transactions.size() && i < std::size_t(recentCount); ++i) {
        const FinanceTransaction& transaction = *transactions[i];
        m_recent.append(QVariantMap{{QStringLiteral("categoryName"), transaction.categoryName()},
                                    {QStringLiteral("systemName"), transaction.categoryIcon()},
                                    {QStringLiteral("emoji"), transaction.categoryEmoji()},
                                    {QStringLiteral("tint"), PaletteColors::token(transactionTint(transaction))},
                                    {QStringLiteral("amountText"), signedAmount(transaction, context)},
                                    {QStringLiteral("isIncome"), transaction.kindRawValue() == QLatin1String("income")}});
    }
    Q_EMIT figuresChanged();
}

// If the calendar yields no month, an interval of 30 days from now is used (30 × 86400 = 2592000
// seconds), so callers need not handle a failure.
DateInterval HomeScreenModel::monthInterval(Instant now)
{
    if (auto month = Calendar::monthInterval(now))
        return *month;
    return DateInterval{now, now + std::chrono::seconds(2592000)};
}

// Joins both sets, so a currency missing from the total and from the month is named once in the
// warning.
std::set<QString> HomeScreenModel::missingRates(const MoneyTotal& total, const FinancePeriodSummary& month)
{
    std::set<QString> missing = total.missing;
    missing.insert(month.missing.begin(), month.missing.end());
    return missing;
}

// The operation's own colour goes first. "auto" means the colour of the category with the same
// name, and a name that FinanceCategory::find does not know gets the fixed default.
DisplayColor HomeScreenModel::transactionTint(const FinanceTransaction& transaction)
{
    if (transaction.categoryColorName() != QLatin1String("auto"))
        return FinanceCategory::color(transaction.categoryColorName());
    if (auto category = FinanceCategory::find(transaction.categoryName()))
        return FinanceCategory::color(category->colorName);
    return TalliskPalette::forest();
}

// Anything but "income" gets the minus, here the typographic sign U+2212 and not a hyphen. The
// currency is the operation's own, so the amount is not converted to the base.
QString HomeScreenModel::signedAmount(const FinanceTransaction& transaction, const CurrencyContext& context)
{
    const QString prefix = transaction.kindRawValue() == QLatin1String("income") ? QStringLiteral("+") : QStringLiteral("\u2212");
    return prefix + formattedCurrency(transaction.amount(), context.currency(transaction));
}

bool HomeScreenModel::showsAccountsEntry(const ServerAccountStore* account) { return account && account->supportsAccounts(); }

// The ledger's name is used only with a ledger ID; a client without one gets the general title.
QString HomeScreenModel::navigationTitle(const ServerAccountStore* account)
{
    if (account && !account->ledgerID().isEmpty())
        return account->ledgerName();
    return QStringLiteral("Баланс");
}
