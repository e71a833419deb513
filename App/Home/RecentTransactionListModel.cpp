/*
 * Holds the rows of the newest operations and hands out their fields by role. New rows go through
 * replaceRows of the base class, which gets the stored vector to update; a view then reads them
 * through rowData under the names from roleNames.
 */
#include "App/Home/RecentTransactionListModel.h"

void RecentTransactionListModel::setRows(std::vector<Row> rows) { replaceRows(m_rows, std::move(rows)); }

QVariant RecentTransactionListModel::rowData(int index, int role) const
{
    // There is no range check here: the caller must pass an index below count().
    const Row& row = m_rows[std::size_t(index)];
    switch (role) {
    // The plain display role gives the category name too.
    case Qt::DisplayRole:
    case CategoryNameRole: return row.categoryName;
    case SystemNameRole: return row.systemName;
    case EmojiRole: return row.emoji;
    case TintRole: return row.tint;
    case AmountTextRole: return row.amountText;
    case IsIncomeRole: return row.isIncome;
    case UnsentRole: return row.unsent;
    default: return {};
    }
}

QHash<int, QByteArray> RecentTransactionListModel::roleNames() const
{
    // Delegates bind to these names, so renaming one here means changing them as well.
    return {{CategoryNameRole, QByteArrayLiteral("categoryName")}, {SystemNameRole, QByteArrayLiteral("systemName")},
            {EmojiRole, QByteArrayLiteral("emoji")},               {TintRole, QByteArrayLiteral("tint")},
            {AmountTextRole, QByteArrayLiteral("amountText")},     {IsIncomeRole, QByteArrayLiteral("isIncome")},
            {UnsentRole, QByteArrayLiteral("unsent")}};
}
