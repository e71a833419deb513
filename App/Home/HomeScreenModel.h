#pragma once

#include "App/Home/FeatureEntryListModel.h"
#include "App/Home/RecentTransactionListModel.h"
#include "App/Home/SyncStatusLine.h"
#include "App/ScreenKit/PeriodicSync.h"
#include "App/ScreenKit/ScreenModel.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Models/MonthlyBudget.h"
#include "Platform/DateInterval.h"
#include "Platform/RecordStore/LiveQuery.h"
#include "Platform/RecordStore/LiveRows.h"
#include "Shared/ServerSync/Run/SyncStateWatch.h"
#include "Shared/ServerSync/Run/UnsentChanges.h"
#include "Utilities/FinancePeriodSummary.h"
#include "Utilities/HomeFigures.h"
#include "Utilities/MoneyTotal.h"
#include "Utilities/TransactionValues.h"
#include "Utilities/TransferValues.h"

#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <set>
#include <vector>

// The home screen's state and figures: the total balance, this month's income and expense, the
// missing-rate warning, the feature entries, the four newest operations and the title. The figures
// come from the plain values of the operations and transfers (no records), the newest operations
// from a query of four; everything follows the store and the currency context, once per
// event-loop turn in which any of them changed. While `active`, it keeps the store in step with
// the server.
class HomeScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // True while the screen is shown: a sync at once, then every two minutes.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

    Q_PROPERTY(QString title READ title NOTIFY accountStateChanged)
    Q_PROPERTY(bool showsAccounts READ showsAccounts NOTIFY accountStateChanged)
    // The accounts entry only while the server keeps accounts.
    Q_PROPERTY(FeatureEntryListModel* featureEntries READ featureEntryModel CONSTANT)

    Q_PROPERTY(QString balanceText READ balanceText NOTIFY figuresChanged)
    // Empty when every currency could be converted.
    Q_PROPERTY(QString missingRateWarning READ missingRateWarning NOTIFY figuresChanged)
    Q_PROPERTY(QString incomeText READ incomeText NOTIFY figuresChanged)
    Q_PROPERTY(QString expenseText READ expenseText NOTIFY figuresChanged)
    // The `recentCount` newest operations, newest first.
    Q_PROPERTY(RecentTransactionListModel* recentTransactions READ recentTransactionModel CONSTANT)
    // The categories spent above their limit this month: the budgets entry's badge, none at 0.
    Q_PROPERTY(int overspentCount READ overspentCount NOTIFY figuresChanged)

    // The sync line under the title; not shown while signed out.
    Q_PROPERTY(bool showsSyncLine READ showsSyncLine NOTIFY syncStateChanged)
    Q_PROPERTY(QString syncLineText READ syncLineText NOTIFY syncStateChanged)
    Q_PROPERTY(QString syncLineSymbol READ syncLineSymbol NOTIFY syncStateChanged)
    Q_PROPERTY(bool syncLineIsWarning READ syncLineIsWarning NOTIFY syncStateChanged)
    // Changes and deletions waiting to be sent; 0 while signed out.
    Q_PROPERTY(int unsentCount READ unsentCount NOTIFY syncStateChanged)

public:
    static constexpr int recentCount = 4;

    explicit HomeScreenModel(QObject* parent = nullptr);
    ~HomeScreenModel() override;

    bool active() const { return m_active; }
    void setActive(bool active);

    QString title() const { return navigationTitle(account()); }
    bool showsAccounts() const { return showsAccountsEntry(account()); }
    FeatureEntryListModel* featureEntryModel() { return &m_featureEntries; }

    const QString& balanceText() const { return m_balanceText; }
    const QString& missingRateWarning() const { return m_missingRateWarning; }
    const QString& incomeText() const { return m_incomeText; }
    const QString& expenseText() const { return m_expenseText; }
    RecentTransactionListModel* recentTransactionModel() { return &m_recent; }
    int overspentCount() const { return m_overspentCount; }

    const MoneyTotal& total() const { return m_figures.total(); }
    const FinancePeriodSummary& monthSummary() const { return m_figures.summary(); }
    PeriodicSync& periodicSync() { return m_periodicSync; }

    bool showsSyncLine() const { return m_syncLine.state != SyncStatusLine::State::hidden; }
    const SyncStatusLine& syncLine() const { return m_syncLine; }
    const QString& syncLineText() const { return m_syncLine.text; }
    const QString& syncLineSymbol() const { return m_syncLine.symbol; }
    bool syncLineIsWarning() const { return m_syncLine.state == SyncStatusLine::State::failed; }
    int unsentCount() const { return int(m_unsentCount); }

    void componentComplete() override;

    static std::set<QString> missingRates(const MoneyTotal& total, const FinancePeriodSummary& month);
    static bool showsAccountsEntry(const ServerAccountStore* account);
    static QString navigationTitle(const ServerAccountStore* account);

Q_SIGNALS:
    void activeChanged();
    void figuresChanged();
    void syncStateChanged();

protected:
    void recompute() override;
    void storeAttached() override;

private:
    void transactionsChanged(const LiveRows<TransactionValues>& rows);
    void recomputeLater();
    void syncStateLater();
    void recomputeSyncState();
    void updateFeatureEntries();

    ScreenQueries::Handle<LiveRows<TransactionValues>> m_transactions;
    ScreenQueries::Handle<LiveRows<TransferValues>> m_transfers;
    ScreenQueries::Handle<LiveQuery<FinanceTransaction>> m_newest;
    ScreenQueries::Handle<LiveQuery<MonthlyBudget>> m_budgets;
    // The operations that changed since the figures were last brought up to date.
    std::vector<TransactionValues> m_removedSinceRefresh;
    std::vector<TransactionValues> m_addedSinceRefresh;
    bool m_recomputeDue = true;
    bool m_active = false;

    HomeFigures m_figures;
    QString m_balanceText;
    QString m_missingRateWarning;
    QString m_incomeText;
    QString m_expenseText;
    RecentTransactionListModel m_recent;
    int m_overspentCount = 0;

    FeatureEntryListModel m_featureEntries;
    PeriodicSync m_periodicSync;

    SyncStateWatch m_syncWatch;
    QMetaObject::Connection m_syncStoreConnection;
    // Keeps the age of the last sync current while shown.
    QTimer m_syncAgeTimer;
    bool m_syncStateDue = true;
    UnsentChanges m_unsent;
    std::int64_t m_unsentCount = 0;
    SyncStatusLine m_syncLine;
};
