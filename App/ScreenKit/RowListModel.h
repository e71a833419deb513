#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <functional>
#include <vector>

// A list model whose rows are replaced all at once: when the rows stand for the same things as
// before they change in place, so a view keeps its place; otherwise the list is reset. A model
// keeps its rows in a vector of its own row type and says what each role of a row reads.
//
// The sharing is in member templates, not in a class template between this and the models: the
// QML type registration cannot see through a template base, and the models' `count` would vanish
// for the QML tools.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    virtual int count() const = 0;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const final;

Q_SIGNALS:
    void countChanged();

protected:
    // What `role` reads of the row at `row`, a valid row; nothing for a role the model lacks.
    virtual QVariant rowData(int row, int role) const = 0;

    // Puts `next` in place of `rows`. Equal rows change nothing; rows that `sameRow` pairs one for
    // one with the old ones change in place; any others reset the list.
    template <typename Row, typename SameRow>
    void replaceRows(std::vector<Row>& rows, std::vector<Row> next, SameRow sameRow)
    {
        if (next == rows)
            return;
        const bool same = std::equal(next.begin(), next.end(), rows.begin(), rows.end(), sameRow);
        replaceRows(same, [&] { rows = std::move(next); });
    }
    // As many rows as before stand for the same things.
    template <typename Row>
    void replaceRows(std::vector<Row>& rows, std::vector<Row> next)
    {
        replaceRows(rows, std::move(next), [](const Row&, const Row&) { return true; });
    }

private:
    // `assign` puts the new rows in place; `sameRows` tells whether they stand for the old ones.
    void replaceRows(bool sameRows, const std::function<void()>& assign);
};
