/*
 * Serves finished balance rows to QML by role; setRows() hands old and new rows to the base
 * class's replaceRows().
 */
#include "App/Accounts/BalanceRowListModel.h"

void BalanceRowListModel::setRows(std::vector<Row> rows) { replaceRows(m_rows, std::move(rows)); }

QVariant BalanceRowListModel::rowData(int index, int role) const
{
    // The index is not checked here, so it must lie within 0 to count() − 1.
    const Row& row = m_rows[std::size_t(index)];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return row.title;
    case SymbolRole: return row.symbol;
    case TintRole: return row.tint;
    case AmountTextRole: return row.amountText;
    // Decided from the cents, not the text: −1 is negative, 0 is not.
    case NegativeRole: return row.cents < 0;
    default: return {};
    }
}

QHash<int, QByteArray> BalanceRowListModel::roleNames() const
{
    return {{TitleRole, QByteArrayLiteral("title")},
            {SymbolRole, QByteArrayLiteral("symbol")},
            {TintRole, QByteArrayLiteral("tint")},
            {AmountTextRole, QByteArrayLiteral("amountText")},
            {NegativeRole, QByteArrayLiteral("negative")}};
}
