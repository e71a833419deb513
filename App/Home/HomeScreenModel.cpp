/*
 * Turns stored operations, transfers and budgets, plus the state of the sync client, into the
 * texts, counts and row models a home screen binds to. Signal handlers do no heavy work: they note
 * what is stale, in m_recomputeDue, m_syncStateDue or the removed and added lists, and ask for a
 * refresh, whose work is done in recompute. There the figures come first, then the sync state,
 * then the newest rows, because the rows ask m_unsent which operations still wait to be sent. The
 * periodic sync runs only once the component is complete and while the screen is active.
 */
#include "App/Home/HomeScreenModel.h"

#include "App/ScreenKit/TransactionTint.h"
#include "App/ScreenKit/UiLogging.h"
#include "Models/CustomCategory.h"
#include "Models/FinanceCategory.h"
#include "Models/MonthlyBudget.h"
#include "Models/SyncRecord.h"
#include "Platform/Calendar.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Utilities/CurrencyFormatting.h"
#include "Utilities/FinanceCalculations.h"
#include "Utilities/FinanceMonth.h"
#include "Utilities/SignedAmount.h"
#include "Views/Components/PaletteColors.h"

#include <QCoreApplication>

namespace {

// A task that is finished at once, so the sync callback has something to return when there is
// nothing to sync.
QCoro::Task<> noSync() { co_return; }

// The text is a translation source, looked up when the list is built, so a row can stay a
// compile-time constant.
struct FeatureEntry {
    const char* text;
    const char* symbol;
    const char* screen;
    const char* objectName;
    bool needsAccounts;
};

// The rows appear in this order. The context named in each mark must equal the one passed to
// translate in updateFeatureEntries, or the lookup finds no translation.
constexpr FeatureEntry kFeatureEntries[] = {
    {QT_TRANSLATE_NOOP("HomeScreenModel", "Счета"), "creditcard", "WatchAccountsView", "entryAccounts", true},
    {QT_TRANSLATE_NOOP("HomeScreenModel", "Аналитика"), "chart.xyaxis.line", "WatchAnalyticsView", "entryAnalytics", false},
    {QT_TRANSLATE_NOOP("HomeScreenModel", "Все операции"), "list.bullet.rectangle", "WatchTransactionsView", "entryTransactions", false},
    {QT_TRANSLATE_NOOP("HomeScreenModel", "Бюджеты"), "target", "WatchBudgetsView", "entryBudgets", false},
    {QT_TRANSLATE_NOOP("HomeScreenModel", "Категории"), "square.grid.2x2", "WatchCategoriesView", "entryCategories", false},
    {QT_TRANSLATE_NOOP("HomeScreenModel", "Корректировка"), "slider.horizontal.3", "WatchBalanceAdjustmentView", "entryBalanceAdjustment", false},
    {QT_TRANSLATE_NOOP("HomeScreenModel", "Настройки"), "gearshape", "WatchSettingsView", "entrySettings", false},
};

} // namespace

// Operations report what was added and removed, which lets the figures be adjusted row by row; a
// change of transfers asks for the full pass instead.
HomeScreenModel::HomeScreenModel(QObject* parent)
    : ScreenModel(parent),
      m_transactions(queries().add<LiveRows<TransactionValues>>(
          [](RecordContext& context) { return std::make_unique<LiveRows<TransactionValues>>(context, TransactionValues::reading()); },
          [this](LiveRows<TransactionValues>& rows) { transactionsChanged(rows); })),
      m_transfers(queries().add<LiveRows<TransferValues>>(
          [](RecordContext& context) { return std::make_unique<LiveRows<TransferValues>>(context, TransferValues::reading()); },
          [this](LiveRows<TransferValues>&) { recomputeLater(); })),
      // The newest few straight from the date index.
      m_newest(queries().fetch(FetchDescriptor<FinanceTransaction>{{}, {SortKey{"date", false}}, recentCount})),
      m_budgets(queries().fetch<MonthlyBudget>()),
      m_recent(this),
      m_featureEntries(this),
      m_periodicSync([this]() -> QCoro::Task<> {
          // Evaluated when each run starts: the store and client of that moment.
          if (account() && store())
              return account()->sync(&store()->context());
          return noSync();
      })
{
    // Another currency context can change each converted amount, so adjusting the old sums would
    // not do.
    connect(this, &ScreenModel::contextChanged, this, &HomeScreenModel::recomputeLater);
    connect(&queries(), &ScreenQueries::storeReplaced, this, &HomeScreenModel::recomputeLater);
    // Only schedules: when operations changed, transactionsChanged decides whether the full pass
    // is due.
    connect(&queries(), &ScreenQueries::changed, this, &HomeScreenModel::scheduleRefresh);
    // This month's tiles and limits move to the next month at local midnight and with the zone.
    connect(&CalendarWatch::shared(), &CalendarWatch::changed, this, &HomeScreenModel::recomputeLater);
    // The watch has to follow the current client, so it gets the new one whenever the account
    // state changes; the same signal can add or remove the accounts entry.
    connect(&m_syncWatch, &SyncStateWatch::changed, this, &HomeScreenModel::syncStateLater);
    connect(this, &ScreenModel::accountStateChanged, this, [this] {
        m_syncWatch.setClient(account());
        updateFeatureEntries();
    });
    // The age is told in minutes at its finest, so a tick a minute is enough.
    m_syncAgeTimer.setInterval(std::chrono::minutes(1));
    connect(&m_syncAgeTimer, &QTimer::timeout, this, &HomeScreenModel::syncStateLater);
    updateFeatureEntries();
    // Both due flags start as true, so the first recompute takes the full path and builds the sync
    // line too.
    refresh();
}

HomeScreenModel::~HomeScreenModel() = default;

void HomeScreenModel::componentComplete()
{
    ScreenModel::componentComplete();
    // `active` may have been set before completion; setActive only stored it then, and the sync
    // starts here.
    m_periodicSync.setRunning(m_active);
}

void HomeScreenModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    // Before completion the sync must wait for componentComplete, whereas the age timer below
    // starts or stops right away.
    if (isComplete())
        m_periodicSync.setRunning(active);
    if (active)
        m_syncAgeTimer.start();
    else
        m_syncAgeTimer.stop();
}

void HomeScreenModel::storeAttached()
{
    // The old store's context must no longer mark the sync line once another store is attached, or
    // after the store is gone.
    disconnect(m_syncStoreConnection);
    if (LedgerStore* store = this->store()) {
        RecordContext& context = store->context();
        // One bit for each kind of record that can alter the unsent count. A change whose mask
        // shares no bit with these leaves the sync line alone.
        const quint64 pushed = context.entityBit(FinanceTransaction::entityDescription()) |
                               context.entityBit(CustomCategory::entityDescription()) |
                               context.entityBit(MonthlyBudget::entityDescription()) | context.entityBit(SyncRecord::entityDescription());
        m_syncStoreConnection = connect(&context, &RecordContext::objectsChanged, this, [this, pushed](quint64 mask) {
            if (mask & pushed)
                syncStateLater();
        });
    }
    // Needed without a store as well: the count then falls back to 0.
    syncStateLater();
}

void HomeScreenModel::syncStateLater()
{
    m_syncStateDue = true;
    scheduleRefresh();
}

// Takes one `now` for the unsent changes and for the line, so both judge by the same moment. The
// count is set to 0 first, so a missing store or a count that throws leaves 0 and not the previous
// number.
void HomeScreenModel::recomputeSyncState()
{
    const Instant now = Clock::now();
    m_unsent = UnsentChanges::of(account(), now);
    m_unsentCount = 0;
    if (m_unsent.isTracking() && store()) {
        try {
            m_unsentCount = m_unsent.count(store()->context(), *account());
        } catch (const std::exception& error) {
            // The store reports its own failure on this screen; the line keeps to the rest.
            qCWarning(uiLog) << "Unsent changes could not be counted:" << error.what();
        }
    }
    m_syncLine = SyncStatusLine::of(account(), m_unsentCount, now);
    m_syncStateDue = false;
    Q_EMIT syncStateChanged();
}

// Rebuilds the whole list; an entry that needs accounts is left out while the server does not
// support them.
void HomeScreenModel::updateFeatureEntries()
{
    const bool accounts = showsAccounts();
    std::vector<FeatureEntryListModel::Entry> entries;
    for (const FeatureEntry& entry : kFeatureEntries) {
        if (entry.needsAccounts && !accounts)
            continue;
        entries.push_back({QCoreApplication::translate("HomeScreenModel", entry.text), QString::fromLatin1(entry.symbol),
                           QString::fromLatin1(entry.screen), QString::fromLatin1(entry.objectName)});
    }
    m_featureEntries.setEntries(std::move(entries));
}

// Collects the changed operations for HomeFigures::follow. After a fresh read, or with a full pass
// already due, single changes are of no use, so the full pass is requested instead.
void HomeScreenModel::transactionsChanged(const LiveRows<TransactionValues>& rows)
{
    if (rows.wasReadAgain() || m_recomputeDue) {
        recomputeLater();
        return;
    }
    // Appended, not assigned, because several changes can come in before the next refresh. The
    // refresh itself is left to the ScreenQueries::changed connection.
    m_removedSinceRefresh.insert(m_removedSinceRefresh.end(), rows.removedThisTurn().begin(), rows.removedThisTurn().end());
    m_addedSinceRefresh.insert(m_addedSinceRefresh.end(), rows.addedThisTurn().begin(), rows.addedThisTurn().end());
}

// The full pass reads the rows themselves, so the collected changes are dropped; keeping them
// would only hold copies nobody applies.
void HomeScreenModel::recomputeLater()
{
    m_recomputeDue = true;
    m_removedSinceRefresh.clear();
    m_addedSinceRefresh.clear();
    scheduleRefresh();
}

void HomeScreenModel::recompute()
{
    const CurrencyContext& context = this->context();
    const QString& base = context.converter().base();
    const DateInterval month = FinanceMonth::monthInterval(Clock::now());

    // The order matters: with a full pass due, follow is not called at all. When follow returns
    // false, the figures are built from all the rows instead.
    if (m_recomputeDue || !m_figures.follow(m_removedSinceRefresh, m_addedSinceRefresh, month, context)) {
        static const std::vector<TransactionValues> noTransactions;
        static const std::vector<TransferValues> noTransfers;
        m_figures.recompute(m_transactions ? m_transactions->rows() : noTransactions, m_transfers ? m_transfers->rows() : noTransfers,
                            month, context);
    }
    // Cleared after either path, so no operation is applied a second time at the next refresh.
    m_recomputeDue = false;
    m_removedSinceRefresh.clear();
    m_addedSinceRefresh.clear();

    const MoneyTotal& total = m_figures.total();
    const FinancePeriodSummary& summary = m_figures.summary();
    // The total is kept in whole cents and divided only for display: 123456 becomes 1234.56.
    m_balanceText = formattedCurrency(static_cast<double>(total.cents) / 100.0, base);
    m_incomeText = formattedCurrency(summary.income, base);
    m_expenseText = formattedCurrency(summary.expense, base);
    m_missingRateWarning = context.missingRateWarning(missingRates(total, summary)).value_or(QString());
    // Asks m_figures for the spending of each category, so it has to come after the figures were
    // brought up to date.
    m_overspentCount = m_budgets ? FinanceMonth::overspentCount(FinanceMonth::budgetsIn(m_budgets->results(), month),
                                                                [this](const QString& name) { return m_figures.spentCents(name); })
                                 : 0;

    // Must precede the rows below, whose unsent mark is read from m_unsent.
    if (m_syncStateDue)
        recomputeSyncState();

    // Stays empty without a query, so setRows then clears the rows of a former store.
    std::vector<RecentTransactionListModel::Row> recent;
    if (m_newest) {
        for (const auto& record : m_newest->results()) {
            const FinanceTransaction& transaction = *record;
            recent.push_back({FinanceCategory::shownNameOf(transaction.categoryName()), transaction.categoryIcon(),
                              transaction.categoryEmoji(), PaletteColors::token(transactionTint(transaction)),
                              signedAmount(transaction, context), transaction.kindRawValue() == QLatin1String("income"),
                              m_unsent.isUnsent(transaction.syncUpdatedAt())});
        }
    }
    m_recent.setRows(std::move(recent));
    Q_EMIT figuresChanged();
}

// A union, so a currency missing from both is named once: {USD} and {EUR, USD} give {EUR, USD}.
std::set<QString> HomeScreenModel::missingRates(const MoneyTotal& total, const FinancePeriodSummary& month)
{
    std::set<QString> missing = total.missing;
    missing.insert(month.missing.begin(), month.missing.end());
    return missing;
}

bool HomeScreenModel::showsAccountsEntry(const ServerAccountStore* account) { return account && account->supportsAccounts(); }

// A client whose ledger ID is empty gets the general title, the same as no client.
QString HomeScreenModel::navigationTitle(const ServerAccountStore* account)
{
    if (account && !account->ledgerID().isEmpty())
        return account->ledgerName();
    return QCoreApplication::translate("HomeScreenModel", "Баланс");
}
