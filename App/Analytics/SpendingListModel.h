#pragma once

#include "App/ScreenKit/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The analytics screen's rows of spending by category: the row's text ("label": emoji, a space and
// the name, or the name alone), its amount as text, its bar value (0 to 1) and its colour token.
// Setting equal rows again changes nothing; rows of the same number change in place.
class SpendingListModel : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    struct Entry {
        QString label;
        QString amountText;
        double progress = 0;
        QString tint;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    enum Role { LabelRole = Qt::UserRole + 1, AmountTextRole, ProgressRole, TintRole };

    using RowListModel::RowListModel;

    void setEntries(std::vector<Entry> entries);
    const std::vector<Entry>& entries() const { return m_entries; }
    int count() const override { return int(m_entries.size()); }

    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant rowData(int row, int role) const override;

private:
    std::vector<Entry> m_entries;
};
