/*
 * Serves a replaceable list of choices to views as one label per row, and tells them as little as
 * each replacement needs.
 */
#include "App/ChoiceListModel.h"

void ChoiceListModel::setChoices(std::vector<Choice> choices)
{
    if (choices == m_choices)
        return;
    // With the same number of rows only their data is announced, so a view keeps its rows. The
    // count is not zero here, as two empty lists are equal and have returned above, so both
    // indexes are valid.
    if (choices.size() == m_choices.size()) {
        m_choices = std::move(choices);
        Q_EMIT dataChanged(index(0), index(count() - 1), {Qt::DisplayRole});
        return;
    }
    beginResetModel();
    m_choices = std::move(choices);
    endResetModel();
    Q_EMIT countChanged();
}

int ChoiceListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ChoiceListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != Qt::DisplayRole)
        return {};
    return m_choices[std::size_t(index.row())].label;
}

QHash<int, QByteArray> ChoiceListModel::roleNames() const { return {{Qt::DisplayRole, QByteArrayLiteral("display")}}; }
