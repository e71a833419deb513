#pragma once

#include "App/ScreenKit/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The home screen's entries to the other screens: the entry's text ("title"), its symbol, the
// screen it opens (the QML file's name, without ".qml") and the entry's object name ("entryName").
// Setting equal entries again changes nothing; another set of screens resets the list.
class FeatureEntryListModel : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    struct Entry {
        QString title;
        QString symbol;
        QString screen;
        QString objectName;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    enum Role { TitleRole = Qt::UserRole + 1, SymbolRole, ScreenRole, EntryNameRole };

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
