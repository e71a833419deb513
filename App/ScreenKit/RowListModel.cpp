/*
 * Checks indexes before rows are read and sends the signals that fit an in-place update or a full
 * reset.
 */
#include "App/ScreenKit/RowListModel.h"

QVariant RowListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return rowData(index.row(), role);
}

void RowListModel::replaceRows(bool sameRows, const std::function<void()>& assign)
{
    if (sameRows) {
        assign();
        // An empty list has no last row to name: count() - 1 would be -1.
        if (count() > 0)
            Q_EMIT dataChanged(index(0), index(count() - 1));
        return;
    }
    // Taken before the rows are swapped, as count() reads the new rows afterwards.
    const int before = count();
    beginResetModel();
    assign();
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}
