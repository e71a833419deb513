#pragma once

#include "App/ScreenEnvironment.h"
#include "Platform/Instant.h"

#include <QAbstractListModel>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class SqliteStatement;

// Every operation of the open store, newest first, as a list that reads the store a window of rows
// at a time: a window is found by the position of the row before it (date, then store order), not
// by counting from the top, and only the few windows in use are held. A kind filter narrows the
// list in the store; a search keeps the operations whose category name, or else note, contains the
// text in any letter case (then only the matching rows' places are held). A change of operations
// reads the list again.
class TransactionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ScreenEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    // "" for every kind, "expense" or "income".
    Q_PROPERTY(QString kindFilter READ kindFilter WRITE setKindFilter NOTIFY kindFilterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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
    };
    static constexpr int windowSize = 50;
    // Windows held at once: what a screen shows and the rows around it.
    static constexpr std::size_t keptWindows = 6;

    explicit TransactionListModel(QObject* parent = nullptr);
    ~TransactionListModel() override;

    ScreenEnvironment* environment() const { return m_environment; }
    void setEnvironment(ScreenEnvironment* environment);
    const QString& kindFilter() const { return m_kindFilter; }
    void setKindFilter(const QString& kind);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    int count() const { return m_count; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows held in memory now.
    std::size_t heldRowCount() const;

Q_SIGNALS:
    void environmentChanged();
    void kindFilterChanged();
    void searchTextChanged();
    void countChanged();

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
    };
    struct Key {
        std::int64_t date;
        std::int64_t rowId;
    };
    struct Window {
        std::vector<Row> rows;
        std::uint64_t lastUse = 0;
    };

    void followStore();
    void reload();
    const Row* row(int index) const;
    Window loadWindow(int window) const;
    std::string kindCondition() const;
    void bindKind(SqliteStatement& stmt, int parameter) const;

    QPointer<ScreenEnvironment> m_environment;
    QList<QMetaObject::Connection> m_environmentConnections;
    QMetaObject::Connection m_storeConnection;
    QMetaObject::Connection m_currencyConnection;
    QString m_kindFilter;
    QString m_searchText;
    int m_count = 0;
    // While searching: the store positions of the matching rows, in list order.
    std::vector<std::int64_t> m_matches;
    mutable std::map<int, Window> m_windows;
    // Of window k (k ≥ 1): the key of the last row of window k − 1, once known.
    mutable std::vector<std::optional<Key>> m_windowStarts;
    mutable std::uint64_t m_uses = 0;
};
