/*
 * Keeps the editor's fields as list rows and serves each value by role; a new set of fields goes
 * through replaceRows(), which matches rows by category name.
 */
#include "App/Budgets/BudgetLimitListModel.h"

void BudgetLimitListModel::setFields(std::vector<Field> fields)
{
    // Rows are matched by name, not by full equality, so a field whose text goes from empty to 500
    // is still the same row.
    replaceRows(m_fields, std::move(fields), [](const Field& a, const Field& b) { return a.name == b.name; });
}

QVariant BudgetLimitListModel::rowData(int row, int role) const
{
    // The index is not checked here: it must be from 0 to count() - 1.
    const Field& field = m_fields[std::size_t(row)];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return field.name;
    case EmojiRole: return field.emoji;
    case SymbolRole: return field.symbol;
    case TintRole: return field.tint;
    case ValueTextRole: return field.valueText;
    case MergedCountRole: return field.mergedCount;
    case LabelRole: return field.label;
    default: return {};
    }
}

QHash<int, QByteArray> BudgetLimitListModel::roleNames() const
{
    // QML delegates bind to these strings, so renaming one breaks them without a compile error.
    return {{Qt::DisplayRole, QByteArrayLiteral("display")}, {NameRole, QByteArrayLiteral("name")},
            {EmojiRole, QByteArrayLiteral("emoji")},         {SymbolRole, QByteArrayLiteral("symbol")},
            {TintRole, QByteArrayLiteral("tint")},           {ValueTextRole, QByteArrayLiteral("valueText")},
            {MergedCountRole, QByteArrayLiteral("mergedCount")}, {LabelRole, QByteArrayLiteral("label")}};
}
