#include "App/Analytics/SpendingListModel.h"

void SpendingListModel::setEntries(std::vector<Entry> entries)
{
    if (entries == m_entries)
        return;
    const bool sameRows = entries.size() == m_entries.size();
    replaceRows(sameRows, [&] { m_entries = std::move(entries); });
}

QVariant SpendingListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole: return entry.label;
    case AmountTextRole: return entry.amountText;
    case ProgressRole: return entry.progress;
    case TintRole: return entry.tint;
    default: return {};
    }
}

QHash<int, QByteArray> SpendingListModel::roleNames() const
{
    return {{LabelRole, QByteArrayLiteral("label")},
            {AmountTextRole, QByteArrayLiteral("amountText")},
            {ProgressRole, QByteArrayLiteral("progress")},
            {TintRole, QByteArrayLiteral("tint")}};
}
