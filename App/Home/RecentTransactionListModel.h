#pragma once

#include "App/ScreenKit/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The home screen's newest operations: the category's name as shown ("categoryName"), its symbol
// ("systemName") or emoji, its colour token ("tint"), the signed amount as text, whether it is an
// income, and whether it changed here and the server has not accepted it yet ("unsent"). Setting
// equal rows again changes nothing; rows of the same number change in place.
class RecentTransactionListModel : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    struct Row {
        QString categoryName;
        QString systemName;
        QString emoji;
        QString tint;
        QString amountText;
        bool isIncome = false;
        bool unsent = false;
        friend bool operator==(const Row&, const Row&) = default;
    };
    enum Role { CategoryNameRole = Qt::UserRole + 1, SystemNameRole, EmojiRole, TintRole, AmountTextRole, IsIncomeRole, UnsentRole };

    using RowListModel::RowListModel;

    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return m_rows; }
    int count() const override { return int(m_rows.size()); }

    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant rowData(int index, int role) const override;

private:
    std::vector<Row> m_rows;
};
