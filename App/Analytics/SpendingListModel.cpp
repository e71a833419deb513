/*
 * Serves the finished spending rows to QML by role; texts and bar values arrive ready made through
 * setEntries().
 */
#include "App/Analytics/SpendingListModel.h"

void SpendingListModel::setEntries(std::vector<Entry> entries) { replaceRows(m_entries, std::move(entries)); }

QVariant SpendingListModel::rowData(int row, int role) const
{
    // The row is not checked here and must be below count().
    const Entry& entry = m_entries[std::size_t(row)];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole: return entry.label;
    case AmountTextRole: return entry.amountText;
    case ProgressRole: return entry.progress;
    case TintRole: return entry.tint;
    default: return {};
    }
}

// These names are what QML delegates bind to, so renaming one breaks them.
QHash<int, QByteArray> SpendingListModel::roleNames() const
{
    return {{LabelRole, QByteArrayLiteral("label")},
            {AmountTextRole, QByteArrayLiteral("amountText")},
            {ProgressRole, QByteArrayLiteral("progress")},
            {TintRole, QByteArrayLiteral("tint")}};
}
