#pragma once

#include "App/Accounts/BalanceRowListModel.h"
#include "App/ScreenKit/ScreenModel.h"
#include "Models/FinanceAccount.h"
#include "Platform/RecordStore/LiveQuery.h"
#include "Platform/RecordStore/LiveRows.h"
#include "Utilities/MoneyTotal.h"
#include "Utilities/TransactionValues.h"
#include "Utilities/TransferValues.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The accounts overview: the total balance in the base currency with its missing-rate warning, one
// row per account (archived ones too) with its balance in its own currency, and one row per
// currency of the operations booked without an account. The accounts are read as records (a ledger
// has a few), the operations and transfers as plain values; every figure follows the store and the
// currency context, once per event-loop turn in which any of them changed.
class AccountsModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString baseCurrency READ baseCurrency NOTIFY figuresChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY figuresChanged)
    // Empty when every amount of the total could be converted.
    Q_PROPERTY(QString missingRateWarning READ missingRateWarning NOTIFY figuresChanged)
    Q_PROPERTY(bool hasAccounts READ hasAccounts NOTIFY figuresChanged)
    // The account rows, then the rows without an account.
    Q_PROPERTY(BalanceRowListModel* rows READ rowModel CONSTANT)

public:
    static inline const QString archivedSuffix = QStringLiteral(QT_TRANSLATE_NOOP("AccountsModel", " (архив)"));
    static inline const QString unassignedTitle = QStringLiteral(QT_TRANSLATE_NOOP("AccountsModel", "Без счёта"));
    static inline const QString unassignedSymbol = QStringLiteral("tray.fill");

    explicit AccountsModel(QObject* parent = nullptr);
    ~AccountsModel() override;

    QString baseCurrency() const { return context().converter().base(); }
    const QString& totalText() const { return m_totalText; }
    const QString& missingRateWarning() const { return m_missingRateWarning; }
    bool hasAccounts() const { return m_hasAccounts; }
    const MoneyTotal& total() const { return m_total; }
    BalanceRowListModel* rowModel() { return &m_rows; }
    const std::vector<BalanceRowListModel::Row>& rows() const { return m_rows.rows(); }

    // Sorted by sort order, then by name in the device's standard order.
    static FetchDescriptor<FinanceAccount> accountOrder();

Q_SIGNALS:
    void figuresChanged();

protected:
    void recompute() override;

private:
    ScreenQueries::Handle<LiveQuery<FinanceAccount>> m_accounts;
    // The operations are summed afresh from the store at each change, none kept.
    ScreenQueries::Handle<LiveChanges> m_transactions;
    ScreenQueries::Handle<LiveRows<TransferValues>> m_transfers;

    MoneyTotal m_total;
    QString m_totalText;
    QString m_missingRateWarning;
    bool m_hasAccounts = false;
    BalanceRowListModel m_rows;
};
