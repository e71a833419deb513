#include "App/Accounts/AccountsModel.h"

#include "Models/FinanceCategory.h"
#include "Platform/Translations.h"
#include "Utilities/CurrencyFormatting.h"
#include "Utilities/FinanceCalculations.h"
#include "Utilities/TextCase.h"
#include "Views/Components/PaletteColors.h"

AccountsModel::AccountsModel(QObject* parent)
    : ScreenModel(parent), m_accounts(queries().fetch(accountOrder())),
      m_transactions(queries().add<LiveRows<TransactionValues>>([](RecordContext& context) {
          return std::make_unique<LiveRows<TransactionValues>>(context, TransactionValues::reading());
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

void AccountsModel::recompute()
{
    const CurrencyContext& context = this->context();
    const QString& base = context.converter().base();
    static const std::vector<TransactionValues> noTransactions;
    static const std::vector<TransferValues> noTransfers;
    const auto& transactions = m_transactions ? m_transactions->rows() : noTransactions;
    const auto& transfers = m_transfers ? m_transfers->rows() : noTransfers;

    m_total = FinanceCalculations::totalBalance(transactions, transfers, context);
    m_totalText = formattedCurrency(static_cast<double>(m_total.cents) / 100.0, base);
    m_missingRateWarning = context.missingRateWarning(m_total.missing).value_or(QString());

    std::vector<BalanceRowListModel::Row> rows;
    const auto amountText = [](std::int64_t cents, const QString& code) { return formattedCurrency(static_cast<double>(cents) / 100.0, code); };
    m_hasAccounts = m_accounts && !m_accounts->results().empty();
    if (m_hasAccounts) {
        const QHash<QString, std::int64_t> balances = FinanceCalculations::accountBalances(transactions, transfers);
        for (const auto& account : m_accounts->results()) {
            const std::int64_t cents = balances.value(TextCase::lower(account->syncID()), 0);
            const QString code = context.accountCurrency(account->syncID());
            rows.push_back({account->isArchived() ? account->name() + Translations::of("AccountsModel", archivedSuffix) : account->name(), account->icon(),
                            PaletteColors::token(FinanceCategory::color(account->colorName())), cents, code, amountText(cents, code)});
        }
    }
    // Keyed by code: the map's order is the plain code-point order of the codes.
    const std::map<QString, std::int64_t> unassigned = FinanceCalculations::unassignedBalances(transactions, context);
    for (const auto& [code, cents] : unassigned)
        rows.push_back({Translations::of("AccountsModel", unassignedTitle), unassignedSymbol, QStringLiteral("gray"), cents, code, amountText(cents, code)});
    m_rows.setRows(std::move(rows));
    Q_EMIT figuresChanged();
}
