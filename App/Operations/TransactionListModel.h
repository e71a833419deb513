#pragma once

#include "App/ScreenKit/EnvironmentFollower.h"
#include "App/ScreenKit/ScreenEnvironment.h"
#include "Platform/Instant.h"
#include "Platform/LocalizedSearch.h"
#include "Platform/RecordStore/Record.h"
#include "Shared/ServerSync/Run/SyncStateWatch.h"
#include "Shared/ServerSync/Run/UnsentChanges.h"

#include <QAbstractListModel>
#include <QMetaObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class RecordContext;
class SqliteStatement;

// Every operation of the open store, newest first, as a list that reads the store a window of rows
// at a time: a window is found by the position of the row before it (date, then store order), not
// by counting from the top, and only the few windows in use are held. A kind filter narrows the
// list in the store; a search keeps the operations whose category name, or else note, contains the
// text as the device locale compares letters (case aside). A search list grows as it is scrolled:
// it reads on from where it stopped until it has another window of matches, holding only the
// matching rows' places. Deleting through the list takes the row out at once; any other change
// of operations reads the list again.
class TransactionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // Set from QML as the page's environment; the app's pages are always handed a ScreenEnvironment.
    Q_PROPERTY(PageEnvironment* environment READ environment WRITE setPageEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(ScreenEnvironment* screenEnvironment READ environment NOTIFY environmentChanged)
    // "" for every kind, "expense" or "income".
    Q_PROPERTY(QString kindFilter READ kindFilter WRITE setKindFilter NOTIFY kindFilterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Why the last deletion did not happen, and the record id of the row it was tried on; empty
    // after one that did.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(QString problemID READ problemID NOTIFY problemChanged)

public:
    enum Role {
        RecordIDRole = Qt::UserRole + 1,
        CategoryNameRole,
        SystemNameRole,
        EmojiRole,
        TintRole,
        AmountTextRole,
        IsIncomeRole,
        AccountTitleRole,
        // Changed here and not yet accepted by the server.
        UnsentRole,
    };
    static constexpr int windowSize = 50;
    // Windows held at once: what a screen shows and the rows around it.
    static constexpr std::size_t keptWindows = 6;

    explicit TransactionListModel(QObject* parent = nullptr);
    ~TransactionListModel() override;

    ScreenEnvironment* environment() const { return m_follower.environment(); }
    void setEnvironment(ScreenEnvironment* environment);
    void setPageEnvironment(PageEnvironment* environment) { setEnvironment(qobject_cast<ScreenEnvironment*>(environment)); }
    const QString& kindFilter() const { return m_kindFilter; }
    void setKindFilter(const QString& kind);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    int count() const { return m_count; }
    const QString& problem() const { return m_problem; }
    const QString& problemID() const { return m_problemID; }

    // Deletes the operation at `row` as the user does: its deletion is journaled for the server
    // first, then the record goes and its row with it. False, and nothing deleted, for a row out of
    // range, without a store or sync client, or when the record cannot be read or the journal
    // cannot be written; for the last two `problem` says why.
    Q_INVOKABLE bool remove(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows held in memory now.
    std::size_t heldRowCount() const;

Q_SIGNALS:
    void environmentChanged();
    void kindFilterChanged();
    void searchTextChanged();
    void countChanged();
    void problemChanged();

private:
    struct Row {
        QUuid id;
        double amount = 0;
        std::int64_t date = 0;
        std::int64_t rowId = 0;
        bool isIncome = false;
        QString categoryName;
        QString icon;
        QString emoji;
        QString colorName;
        std::optional<QString> accountID;
        std::optional<QString> currency;
        std::int64_t syncUpdatedAt = 0;
    };
    struct Key {
        std::int64_t date;
        std::int64_t rowId;
    };
    struct Window {
        std::vector<Row> rows;
        std::uint64_t lastUse = 0;
    };

    struct TransparentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    void followStore();
    void followSyncState();
    void setProblem(const QString& id, const QString& problem);
    void storeChanged();
    void reload();
    // Reads on through the store until `wanted` matches are known or the list ends.
    void scanForMatches(std::size_t wanted);
    bool matches(std::string_view utf8Text);
    // Forgets the windows from `window` on, and where the windows after it start.
    void dropWindowsFrom(int window);
    const Row* row(int index) const;
    Window loadWindow(int window) const;
    static Row rowFrom(const SqliteStatement& stmt);
    // The whole list with changes the store does not hold yet laid over its rows.
    std::vector<Row> readWithUnwritten(RecordContext& context, const std::vector<std::shared_ptr<Record>>& unwritten);
    // " WHERE …" for the rows after the key in ?1 and ?2 (when `after`) of the chosen kind (?3), or nothing.
    std::string where(bool after) const;
    void bindKind(SqliteStatement& stmt) const;

    EnvironmentFollower m_follower;
    QMetaObject::Connection m_storeConnection;
    QMetaObject::Connection m_currencyConnection;
    QString m_kindFilter;
    QString m_searchText;
    int m_count = 0;
    QString m_problem;
    QString m_problemID;
    // While searching: the store positions of the matching rows found so far, in list order, the
    // key of the last row looked at, and whether the list's end was reached.
    std::vector<std::int64_t> m_matches;
    std::optional<Key> m_scannedTo;
    bool m_scanDone = true;
    // While a change of rows is being announced.
    bool m_changing = false;
    std::unique_ptr<LocalizedSearch> m_search;
    // Whether each text seen in this search contains it: category names and many notes repeat.
    std::unordered_map<std::string, bool, TransparentHash, std::equal_to<>> m_verdicts;
    // Deleted through the list and already taken out of it; their announcement needs no new read.
    std::vector<std::shared_ptr<Record>> m_removedHere;
    mutable std::map<int, Window> m_windows;
    // While saving fails and operations changed since the last save: the whole list, in order.
    std::optional<std::vector<Row>> m_unsaved;
    // Of window k (k ≥ 1): the key of the last row of window k − 1, once known.
    mutable std::vector<std::optional<Key>> m_windowStarts;
    mutable std::uint64_t m_uses = 0;
    SyncStateWatch m_syncWatch;
    UnsentChanges m_unsent;
};
