#include "App/Budgets/BudgetLimitListModel.h"

#include <algorithm>

void BudgetLimitListModel::setFields(std::vector<Field> fields)
{
    if (fields == m_fields)
        return;
    const bool sameCategories = std::equal(fields.begin(), fields.end(), m_fields.begin(), m_fields.end(),
                                           [](const Field& a, const Field& b) { return a.name == b.name; });
    replaceRows(sameCategories, [&] { m_fields = std::move(fields); });
}

QVariant BudgetLimitListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Field& field = m_fields[std::size_t(index.row())];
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
    return {{Qt::DisplayRole, QByteArrayLiteral("display")}, {NameRole, QByteArrayLiteral("name")},
            {EmojiRole, QByteArrayLiteral("emoji")},         {SymbolRole, QByteArrayLiteral("symbol")},
            {TintRole, QByteArrayLiteral("tint")},           {ValueTextRole, QByteArrayLiteral("valueText")},
            {MergedCountRole, QByteArrayLiteral("mergedCount")}, {LabelRole, QByteArrayLiteral("label")}};
}
