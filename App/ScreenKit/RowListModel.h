#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

// A list model whose rows are replaced all at once: when the rows stand for the same things as
// before they change in place, so a view keeps its place; otherwise the list is reset.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    virtual int count() const = 0;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }

Q_SIGNALS:
    void countChanged();

protected:
    // `assign` puts the new rows in place; `sameRows` tells whether they stand for the old ones.
    void replaceRows(bool sameRows, const std::function<void()>& assign);
};
