#pragma once

#include "App/ScreenKit/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

// Balance rows as a list model: a title, a badge (symbol and colour token) and an amount in one
// currency, unconverted. Setting equal rows again changes nothing; rows of the same number change
// in place.
class BalanceRowListModel : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    struct Row {
        QString title;
        QString symbol;
        QString tint;
        std::int64_t cents = 0;
        QString code;
        QString amountText;
        friend bool operator==(const Row&, const Row&) = default;
    };
    enum Role { TitleRole = Qt::UserRole + 1, SymbolRole, TintRole, AmountTextRole, NegativeRole };

    using RowListModel::RowListModel;

    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return m_rows; }
    int count() const override { return int(m_rows.size()); }

    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant rowData(int row, int role) const override;

private:
    std::vector<Row> m_rows;
};
