/*
 * Keeps the rows of the budgets screen and serves their ready-made texts by role; a new set goes
 * through replaceRows(), which matches rows by budget id.
 */
#include "App/Budgets/BudgetListModel.h"

void BudgetListModel::setRows(std::vector<Row> rows)
{
    // The id is compared because two budgets of a month may share a category name.
    replaceRows(m_rows, std::move(rows), [](const Row& a, const Row& b) { return a.id == b.id; });
}

// An empty emoji must not leave a leading space, so the name then stands alone.
QString BudgetListModel::title(const Row& row) { return row.emoji.isEmpty() ? row.name : row.emoji + u' ' + row.name; }

QVariant BudgetListModel::rowData(int index, int role) const
{
    const Row& row = m_rows[std::size_t(index)];
    switch (role) {
    // A view that asks only for the display text gets the emoji and name together.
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
    // The word id has its own meaning in QML, so delegates read that role as budgetID.
    return {{Qt::DisplayRole, QByteArrayLiteral("display")},   {IdRole, QByteArrayLiteral("budgetID")},
            {NameRole, QByteArrayLiteral("name")},             {EmojiRole, QByteArrayLiteral("emoji")},
            {TitleRole, QByteArrayLiteral("title")},           {SpentTextRole, QByteArrayLiteral("spentText")},
            {ProgressRole, QByteArrayLiteral("progress")},     {LimitTextRole, QByteArrayLiteral("limitText")},
            {OverTextRole, QByteArrayLiteral("overText")}};
}
