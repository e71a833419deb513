#include "App/ScreenKit/ChoiceListModel.h"

void ChoiceListModel::setChoices(std::vector<Choice> choices)
{
    if (choices == m_choices)
        return;
    if (choices.size() == m_choices.size()) {
        m_choices = std::move(choices);
        Q_EMIT dataChanged(index(0), index(count() - 1), {Qt::DisplayRole, NameRole, EmojiRole, SymbolRole, TintRole, KeyRole});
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
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Choice& choice = m_choices[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return choice.label;
    case NameRole: return choice.name.isEmpty() ? choice.label : choice.name;
    case EmojiRole: return choice.emoji;
    case SymbolRole: return choice.symbol;
    case TintRole: return choice.tint;
    case KeyRole: return choice.key;
    default: return {};
    }
}

QHash<int, QByteArray> ChoiceListModel::roleNames() const
{
    return {{Qt::DisplayRole, QByteArrayLiteral("display")},
            {NameRole, QByteArrayLiteral("name")},
            {EmojiRole, QByteArrayLiteral("emoji")},
            {SymbolRole, QByteArrayLiteral("symbol")},
            {TintRole, QByteArrayLiteral("tint")},
            {KeyRole, QByteArrayLiteral("key")}};
}
