#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The options of a picker as a list model: one text per option ("display", which a delegate also
// reads as `modelData`), and behind it the key the screen model chooses by ("key"). A category's option also
// carries its badge: its bare name ("name"), "emoji", "symbol" and colour token ("tint"). Setting
// equal options again changes nothing; options of the same number change in place.
class ChoiceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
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

    using QAbstractListModel::QAbstractListModel;

    void setChoices(std::vector<Choice> choices);
    const std::vector<Choice>& choices() const { return m_choices; }
    int count() const { return int(m_choices.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    std::vector<Choice> m_choices;
};
