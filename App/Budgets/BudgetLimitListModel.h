#pragma once

#include "App/ScreenKit/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The fields of the budget editor: one per expense category, its name (and the name as shown), badge and the limit as
// typed. `mergedCount` is how many budgets of the month carry the name when it is more than one:
// saving leaves one. Fields of the same categories change in place.
class BudgetLimitListModel : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    struct Field {
        QString name;
        QString emoji;
        QString symbol;
        QString tint;
        QString valueText;
        int mergedCount = 0;
        // The name as shown: a built-in category's in the language in force.
        QString label;
        friend bool operator==(const Field&, const Field&) = default;
    };
    enum Role { NameRole = Qt::UserRole + 1, EmojiRole, SymbolRole, TintRole, ValueTextRole, MergedCountRole, LabelRole };

    using RowListModel::RowListModel;

    void setFields(std::vector<Field> fields);
    const std::vector<Field>& fields() const { return m_fields; }
    int count() const override { return int(m_fields.size()); }

    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant rowData(int row, int role) const override;

private:
    std::vector<Field> m_fields;
};
