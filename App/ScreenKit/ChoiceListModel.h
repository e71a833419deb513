#pragma once

#include "App/ScreenKit/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The options of a picker as a list model: one text per option ("display", which a delegate also
// reads as `modelData`), and behind it the key the screen model chooses by ("key"). A category's option also
// carries its badge: its bare name ("name"), "emoji", "symbol" and colour token ("tint"). Setting
// equal options again changes nothing; options of the same number change in place.
class ChoiceListModel : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    struct Choice {
        QString key;
        QString label;
        QString name;
        QString emoji;
        QString symbol;
        QString tint;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    enum Role { NameRole = Qt::UserRole + 1, EmojiRole, SymbolRole, TintRole, KeyRole };

    using RowListModel::RowListModel;

    void setChoices(std::vector<Choice> choices);
    const std::vector<Choice>& choices() const { return m_choices; }
    int count() const override { return int(m_choices.size()); }

    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant rowData(int row, int role) const override;

private:
    std::vector<Choice> m_choices;
};
