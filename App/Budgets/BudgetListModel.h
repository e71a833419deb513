#pragma once

#include "App/ScreenKit/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The rows of the budgets screen: one per budget of the month, its category's emoji and name, the
// amount spent, the bar (0 to 1), the limit and, once spent beyond it, by how much. Rows of the same budgets change in place; another
// set of budgets resets the list.
class BudgetListModel : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    struct Row {
        QString id;
        QString name;
        QString emoji;
        QString spentText;
        double progress = 0;
        QString limitText;
        // "Превышение 2 500 ₽" for a budget spent beyond its limit, otherwise empty.
        QString overText;
        friend bool operator==(const Row&, const Row&) = default;
    };
    enum Role { IdRole = Qt::UserRole + 1, NameRole, EmojiRole, TitleRole, SpentTextRole, ProgressRole, LimitTextRole, OverTextRole };

    using RowListModel::RowListModel;

    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return m_rows; }
    int count() const override { return int(m_rows.size()); }

    // The row's line: the emoji, a space and the name, or the name alone.
    static QString title(const Row& row);

    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant rowData(int row, int role) const override;

private:
    std::vector<Row> m_rows;
};
