/*
 * Hands picker options to views role by role, with row replacement and change signals left to the
 * base class.
 */
#include "App/ScreenKit/ChoiceListModel.h"

// Without a row matcher, equal length alone decides: three options over three update in place,
// four over three reset the list.
void ChoiceListModel::setChoices(std::vector<Choice> choices) { replaceRows(m_choices, std::move(choices)); }

QVariant ChoiceListModel::rowData(int row, int role) const
{
    const Choice& choice = m_choices[std::size_t(row)];
    switch (role) {
    case Qt::DisplayRole: return choice.label;
    // An option without a bare name answers with its label, so the name role is blank only when
    // both are.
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
