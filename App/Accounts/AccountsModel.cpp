/*
 * Turns the ledger's accounts, operations and transfers into the balances shown on screen. A
 * change in the queries or the currency context schedules a refresh, and recompute() then does the
 * work. It streams the operations once through three folds (overall total, balance per account,
 * balance per currency without an account) and adds the transfers to the first two. Only then are
 * the folds' results written to the members and the row list, and figuresChanged() tells the
 * bindings to read them again.
 */
#include "App/Accounts/AccountsModel.h"

#include "App/ScreenKit/UiLogging.h"
#include "Models/FinanceCategory.h"
#include "Models/FinanceTransaction.h"
#include "Platform/Translations.h"
#include "Utilities/CurrencyFormatting.h"
#include "Utilities/FinanceCalculations.h"
#include "Utilities/TextCase.h"
#include "Views/Components/PaletteColors.h"

// The operations are held as LiveChanges rather than as rows: recompute() reads them itself
// through forEachRow, while the transfers are taken ready from LiveRows.
AccountsModel::AccountsModel(QObject* parent)
    : ScreenModel(parent), m_accounts(queries().fetch(accountOrder())),
      m_transactions(queries().add<LiveChanges>([](RecordContext& context) {
          return std::make_unique<LiveChanges>(context, FinanceTransaction::entityDescription());
      })),
      m_transfers(queries().add<LiveRows<TransferValues>>([](RecordContext& context) {
          return std::make_unique<LiveRows<TransferValues>>(context, TransferValues::reading());
      })),
      m_rows(this)
{
    connect(this, &ScreenModel::contextChanged, this, &AccountsModel::scheduleRefresh);
    connect(&queries(), &ScreenQueries::changed, this, &AccountsModel::scheduleRefresh);
    refresh();
}

AccountsModel::~AccountsModel() = default;

FetchDescriptor<FinanceAccount> AccountsModel::accountOrder()
{
    return FetchDescriptor<FinanceAccount>{{}, {SortKey{"sortOrder"}, SortKey{"name", true, true}}};
}

// Works on local folds until every operation has been read. The early return on a StoreError
// therefore leaves the total, its warning and the rows all from the same earlier pass, never a
// mixture.
void AccountsModel::recompute()
{
    const CurrencyContext& context = this->context();
    const QString& base = context.converter().base();
    static const std::vector<TransferValues> noTransfers;
    const auto& transfers = m_transfers ? m_transfers->rows() : noTransfers;

    FinanceCalculations::TotalBalanceFold total(context);
    FinanceCalculations::AccountBalancesFold accountBalances;
    FinanceCalculations::UnassignedBalancesFold unassignedBalances(context);
    if (m_transactions) {
        try {
            m_transactions->forEachRow(TransactionValues::balanceReading(), [&](const TransactionValues& entry) {
                total.add(entry);
                accountBalances.add(entry);
                unassignedBalances.add(entry);
            });
        } catch (const StoreError& error) {
            // The figures shown stay as they were; the store's line says what is wrong.
            qCWarning(uiLog) << "The accounts' balances could not be read:" << error.what();
            return;
        }
    }
    // Transfers do not reach unassignedBalances: that fold counts operations only.
    for (const TransferValues& transfer : transfers) {
        total.addTransfer(transfer);
        accountBalances.addTransfer(transfer);
    }

    m_total = total.result();
    m_totalText = formattedCurrency(static_cast<double>(m_total.cents) / 100.0, base);
    m_missingRateWarning = context.missingRateWarning(m_total.missing).value_or(QString());

    std::vector<BalanceRowListModel::Row> rows;
    const auto amountText = [](std::int64_t cents, const QString& code) { return formattedCurrency(static_cast<double>(cents) / 100.0, code); };
    m_hasAccounts = m_accounts && !m_accounts->results().empty();
    if (m_hasAccounts) {
        // The result is keyed by lower-case sync ID, so the lookup must lower the account's ID as
        // well. An account without an entry gets a row with 0.
        const QHash<QString, std::int64_t> balances = accountBalances.result();
        for (const auto& account : m_accounts->results()) {
            const std::int64_t cents = balances.value(TextCase::lower(account->syncID()), 0);
            const QString code = context.accountCurrency(account->syncID());
            rows.push_back({account->isArchived() ? account->name() + Translations::of("AccountsModel", archivedSuffix) : account->name(), account->icon(),
                            PaletteColors::token(FinanceCategory::color(account->colorName())), cents, code, amountText(cents, code)});
        }
    }
    // Keyed by code: the map's order is the plain code-point order of the codes.
    const std::map<QString, std::int64_t>& unassigned = unassignedBalances.result();
    for (const auto& [code, cents] : unassigned)
        rows.push_back({Translations::of("AccountsModel", unassignedTitle), unassignedSymbol, QStringLiteral("gray"), cents, code, amountText(cents, code)});
    m_rows.setRows(std::move(rows));
    // Emitted last, so that a binding woken by it finds the total, the warning and the rows
    // already in step.
    Q_EMIT figuresChanged();
}
