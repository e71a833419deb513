/*
 * Exposes the home screen's entries to views by role, treating entries with the same screen as the
 * same row when the list is replaced.
 */
#include "App/Home/FeatureEntryListModel.h"

void FeatureEntryListModel::setEntries(std::vector<Entry> entries)
{
    replaceRows(m_entries, std::move(entries), [](const Entry& a, const Entry& b) { return a.screen == b.screen; });
}

QVariant FeatureEntryListModel::rowData(int row, int role) const
{
    const Entry& entry = m_entries[std::size_t(row)];
    switch (role) {
    // The title also answers the display role, although roleNames() does not list it: QML reads it
    // as "title", while C++ callers can ask for Qt::DisplayRole.
    case Qt::DisplayRole:
    case TitleRole: return entry.title;
    case SymbolRole: return entry.symbol;
    case ScreenRole: return entry.screen;
    case EntryNameRole: return entry.objectName;
    default: return {};
    }
}

QHash<int, QByteArray> FeatureEntryListModel::roleNames() const
{
    return {{TitleRole, QByteArrayLiteral("title")},
            {SymbolRole, QByteArrayLiteral("symbol")},
            {ScreenRole, QByteArrayLiteral("screen")},
            {EntryNameRole, QByteArrayLiteral("entryName")}};
}
