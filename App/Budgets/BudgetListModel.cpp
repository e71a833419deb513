#include "App/Budgets/BudgetListModel.h"

#include <algorithm>

void BudgetListModel::setRows(std::vector<Row> rows)
{
    if (rows == m_rows)
        return;
    const bool sameBudgets = std::equal(rows.begin(), rows.end(), m_rows.begin(), m_rows.end(),
                                        [](const Row& a, const Row& b) { return a.id == b.id; });
    replaceRows(sameBudgets, [&] { m_rows = std::move(rows); });
}

QString BudgetListModel::title(const Row& row) { return row.emoji.isEmpty() ? row.name : row.emoji + u' ' + row.name; }

QVariant BudgetListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return title(row);
    case IdRole: return row.id;
    case NameRole: return row.name;
    case EmojiRole: return row.emoji;
    case SpentTextRole: return row.spentText;
    case ProgressRole: return row.progress;
    case LimitTextRole: return row.limitText;
    case OverTextRole: return row.overText;
    default: return {};
    }
}

QHash<int, QByteArray> BudgetListModel::roleNames() const
{
    return {{Qt::DisplayRole, QByteArrayLiteral("display")},   {IdRole, QByteArrayLiteral("budgetID")},
            {NameRole, QByteArrayLiteral("name")},             {EmojiRole, QByteArrayLiteral("emoji")},
            {TitleRole, QByteArrayLiteral("title")},           {SpentTextRole, QByteArrayLiteral("spentText")},
            {ProgressRole, QByteArrayLiteral("progress")},     {LimitTextRole, QByteArrayLiteral("limitText")},
            {OverTextRole, QByteArrayLiteral("overText")}};
}
