/*
 * Serves the operations to a view by reading small windows of rows from SQLite when the view asks
 * for them. A change of environment, store, filter, search text or operations leads to reload(),
 * which drops all cached state and counts the rows anew. After that data() asks row(), which finds
 * the window in the cache or has loadWindow() read it. Each window read without a search also
 * records where the next one starts, so scrolling on continues from a key. The cache is mutable
 * because these reads happen inside const methods.
 */
#include "App/TransactionListModel.h"

#include "App/HomeScreenModel.h"
#include "Models/FinanceTransaction.h"
#include "Platform/Sqlite.h"
#include "Views/Components/PaletteColors.h"

#include <algorithm>

namespace {

// The columns a row shows, after rowid and date; the SQL holds the schema's own names only.
constexpr const char* kRowColumns =
    "rowid, \"date\", \"id\", \"amount\", \"kindRawValue\", \"categoryName\", \"categoryIcon\", \"categoryEmoji\", "
    "\"categoryColorName\", \"accountID\", \"currency\"";
constexpr const char* kTable = " FROM \"FinanceTransaction\"";
// The rowid breaks ties between equal dates, which makes the order total. The seek condition in
// loadWindow() mirrors this order; if the two differ, rows are repeated or lost at window borders.
constexpr const char* kOrder = " ORDER BY \"date\" DESC, rowid ASC";

// Keeps a missing value apart from an empty one, as the currency context is given the optional
// itself.
std::optional<QString> optionalText(const SqliteStatement& stmt, int column)
{
    if (stmt.isNull(column))
        return std::nullopt;
    return internedText(stmt, column);
}

} // namespace

TransactionListModel::TransactionListModel(QObject* parent) : QAbstractListModel(parent) {}

TransactionListModel::~TransactionListModel() = default;

void TransactionListModel::setEnvironment(ScreenEnvironment* environment)
{
    if (environment == m_environment)
        return;
    for (const auto& connection : std::as_const(m_environmentConnections))
        disconnect(connection);
    m_environmentConnections.clear();
    m_environment = environment;
    if (environment) {
        m_environmentConnections.append(connect(environment, &ScreenEnvironment::storeChanged, this, &TransactionListModel::followStore));
        m_environmentConnections.append(
            connect(environment, &ScreenEnvironment::currencyContextChanged, this, &TransactionListModel::followStore));
    }
    // Runs for a null environment too, which drops the old store's connections and empties the
    // list.
    followStore();
    Q_EMIT environmentChanged();
}

void TransactionListModel::followStore()
{
    // This runs again whenever the store or the currency context is replaced. Without dropping the
    // old connections, one change would reload the list several times, or a former store could
    // still trigger it.
    disconnect(m_storeConnection);
    disconnect(m_currencyConnection);
    if (LedgerStore* store = m_environment ? m_environment->store() : nullptr) {
        RecordContext& context = store->context();
        // Each kind of record has a bit in the change mask, so changes to other records do not
        // cause a reload.
        const quint64 bit = context.entityBit(FinanceTransaction::entityDescription());
        m_storeConnection = connect(&context, &RecordContext::objectsChanged, this, [this, bit](quint64 mask) {
            if (mask & bit)
                reload();
        });
    }
    if (CurrencyContextProvider* provider = m_environment ? m_environment->currencyContext() : nullptr) {
        // Amounts show in their currencies and with account names from the context.
        m_currencyConnection = connect(provider, &CurrencyContextProvider::contextChanged, this, [this] {
            // An empty list has no first or last index to report. The rows themselves are
            // unchanged, so the two texts are refreshed without a reset and the view keeps its
            // scroll position.
            if (m_count > 0)
                Q_EMIT dataChanged(index(0), index(m_count - 1), {AmountTextRole, AccountTitleRole});
        });
    }
    reload();
}

void TransactionListModel::setKindFilter(const QString& kind)
{
    if (kind == m_kindFilter)
        return;
    m_kindFilter = kind;
    Q_EMIT kindFilterChanged();
    reload();
}

void TransactionListModel::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    reload();
}

// A row with no kind counts as an expense, just as readRow() treats it. The NULL test is needed
// because in SQL NULL != 'income' is not true and would leave such rows out. Each condition holds
// exactly one question mark, which loadWindow() relies on when it numbers it.
std::string TransactionListModel::kindCondition() const
{
    if (m_kindFilter == QLatin1String("income"))
        return "\"kindRawValue\" = ?";
    if (m_kindFilter == QLatin1String("expense"))
        return "(\"kindRawValue\" IS NULL OR \"kindRawValue\" != ?)";
    return {};
}

// Both conditions compare with "income", so the same value is bound for either filter. Without a
// filter there is nothing to bind.
void TransactionListModel::bindKind(SqliteStatement& stmt, int parameter) const
{
    if (!kindCondition().empty())
        stmt.bind(parameter, QStringLiteral("income"));
}

void TransactionListModel::reload()
{
    // Everything a view could read is replaced between the begin and end of the reset, including
    // the window starts, because views may ask for rows as soon as it ends.
    beginResetModel();
    m_windows.clear();
    m_windowStarts.clear();
    m_matches.clear();
    const int before = m_count;
    m_count = 0;
    LedgerStore* store = m_environment ? m_environment->store() : nullptr;
    if (store) {
        RecordContext& context = store->context();
        const std::string kind = kindCondition();
        const std::string where = kind.empty() ? std::string() : " WHERE " + kind;
        try {
            if (m_searchText.isEmpty()) {
                SqliteStatement& count = context.prepareRead(std::string("SELECT COUNT(*)") + kTable + where);
                bindKind(count, 1);
                m_count = int(count.scalar());
            } else {
                SqliteStatement& scan = context.prepareRead(std::string("SELECT rowid, \"categoryName\", \"note\"") + kTable + where + kOrder);
                bindKind(scan, 1);
                // The comparison is done here because Qt ignores case in all letters, Cyrillic
                // included, while SQLite's LIKE by default does so for ASCII only. The scan runs
                // in list order, so a match's place in m_matches is its row index.
                while (scan.step()) {
                    if (scan.text(1).contains(m_searchText, Qt::CaseInsensitive) || scan.text(2).contains(m_searchText, Qt::CaseInsensitive))
                        m_matches.push_back(scan.int64(0));
                }
                scan.reset();
                m_count = int(m_matches.size());
            }
        } catch (const std::exception&) {
            // An unreadable store shows an empty list; the next change reads it again.
            m_matches.clear();
            m_count = 0;
        }
    }
    // Rounds up: 120 rows give 169 / 50 = 3 windows, 50 rows give one and an empty list none. The
    // vector was cleared above, so every start is unknown again.
    m_windowStarts.resize(std::size_t((m_count + windowSize - 1) / windowSize));
    endResetModel();
    if (before != m_count)
        Q_EMIT countChanged();
}

TransactionListModel::Window TransactionListModel::loadWindow(int window) const
{
    Window loaded;
    LedgerStore* store = m_environment ? m_environment->store() : nullptr;
    if (!store)
        return loaded;
    RecordContext& context = store->context();
    // The column numbers follow the order of kRowColumns, so a column added or moved there must be
    // changed here too.
    const auto readRow = [](const SqliteStatement& stmt) {
        Row row;
        row.rowId = stmt.int64(0);
        row.date = stmt.int64(1);
        row.id = QUuid::fromRfc4122(stmt.blob(2));
        row.amount = stmt.real(3);
        row.isIncome = !stmt.isNull(4) && stmt.utf8(4) == "income";
        row.categoryName = internedText(stmt, 5);
        row.icon = stmt.isNull(6) ? QStringLiteral("circle.fill") : internedText(stmt, 6);
        row.emoji = internedText(stmt, 7);
        row.colorName = stmt.isNull(8) ? QStringLiteral("auto") : internedText(stmt, 8);
        row.accountID = optionalText(stmt, 9);
        row.currency = optionalText(stmt, 10);
        return row;
    };
    try {
        if (!m_searchText.isEmpty()) {
            SqliteStatement& byRow = context.prepareRead(std::string("SELECT ") + kRowColumns + kTable + " WHERE rowid = ?");
            // With 120 matches, window 2 covers places 100 to 119. The rows are fetched one by one
            // by rowid, which keeps the order of the scan.
            const std::size_t first = std::size_t(window) * windowSize;
            for (std::size_t i = first; i < std::min(m_matches.size(), first + windowSize); ++i) {
                byRow.bind(1, m_matches[i]);
                if (byRow.step())
                    loaded.rows.push_back(readRow(byRow));
                // SQLite accepts new bindings only on a statement that has been reset, so this
                // must come before the next round.
                byRow.reset();
            }
            return loaded;
        }
        // From the nearest window whose start is known, skipping the windows between.
        int from = window;
        // If starts are known up to window 3 and window 5 is wanted, this stops at 3 and the query
        // skips 2 * 50 = 100 rows. Window 0 needs no start, so the walk ends there at the latest.
        while (from > 0 && !m_windowStarts[std::size_t(from)])
            --from;
        std::string sql = std::string("SELECT ") + kRowColumns + kTable;
        std::string conditions;
        // Selects what comes after the key in list order: older dates, or the same date with a
        // higher rowid.
        if (from > 0)
            conditions = "(\"date\" < ?1 OR (\"date\" = ?1 AND rowid > ?2))";
        const std::string kind = kindCondition();
        if (!kind.empty()) {
            std::string numbered = kind;
            // The number is fixed because SQLite gives a plain question mark the next free number.
            // That would be 1 when no key condition comes before it, while bindKind() below binds
            // parameter 3.
            numbered.replace(numbered.find('?'), 1, "?3");
            conditions += (conditions.empty() ? "" : " AND ") + numbered;
        }
        if (!conditions.empty())
            sql += " WHERE " + conditions;
        sql += std::string(kOrder) + " LIMIT ?4 OFFSET ?5";
        SqliteStatement& stmt = context.prepareRead(sql);
        if (from > 0) {
            stmt.bind(1, m_windowStarts[std::size_t(from)]->date);
            stmt.bind(2, m_windowStarts[std::size_t(from)]->rowId);
        }
        bindKind(stmt, 3);
        stmt.bind(4, std::int64_t(windowSize));
        stmt.bind(5, std::int64_t(window - from) * windowSize);
        while (stmt.step())
            loaded.rows.push_back(readRow(stmt));
        stmt.reset();
    } catch (const std::exception&) {
        // A failed read gives no rows rather than part of a window, so no start is derived from it
        // either.
        loaded.rows.clear();
    }
    // The last row's key opens the next window. Of three windows, loading window 1 fills the start
    // of window 2, and loading window 2 has nothing to fill. After a jump, the starts in between
    // stay unknown.
    if (!loaded.rows.empty() && std::size_t(window + 1) < m_windowStarts.size())
        m_windowStarts[std::size_t(window + 1)] = Key{loaded.rows.back().date, loaded.rows.back().rowId};
    return loaded;
}

// The pointer leads into the cached window, so it must be used before another call to row() can
// evict that window or a reload clears it. An index outside the list gives null.
const TransactionListModel::Row* TransactionListModel::row(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    const int window = index / windowSize;
    auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        // Room is made before loading, so at most six windows, or 300 rows, are held. The window
        // with the lowest use number goes.
        if (m_windows.size() >= keptWindows) {
            auto oldest = std::min_element(m_windows.begin(), m_windows.end(),
                                           [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            m_windows.erase(oldest);
        }
        found = m_windows.emplace(window, loadWindow(window)).first;
    }
    // A fresh window is numbered too; left at 0, it would be the first to go at the next eviction.
    found->second.lastUse = ++m_uses;
    const std::size_t offset = std::size_t(index % windowSize);
    // A window can hold fewer rows than its place in the count suggests, for example after a
    // failed read. Such a row gives null and data() returns an empty value.
    return offset < found->second.rows.size() ? &found->second.rows[offset] : nullptr;
}

std::size_t TransactionListModel::heldRowCount() const
{
    std::size_t rows = 0;
    for (const auto& [number, window] : m_windows)
        rows += window.rows.size();
    return rows;
}

// The list is flat, so an actual item has no children; Qt's models expect 0 for a valid parent.
int TransactionListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

QVariant TransactionListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row* shown = row(index.row());
    if (!shown)
        return {};
    // Looked up on each call instead of being stored in the row, so cached windows need no reread
    // when currencies or account titles change.
    const CurrencyContext& context =
        CurrencyContextProvider::contextOf(m_environment ? m_environment->currencyContext() : nullptr);
    switch (role) {
    case RecordIDRole: return shown->id.toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case CategoryNameRole: return shown->categoryName;
    case SystemNameRole: return shown->icon;
    case EmojiRole: return shown->emoji;
    case TintRole: return PaletteColors::token(HomeScreenModel::transactionTint(shown->colorName, shown->categoryName));
    case AmountTextRole:
        return HomeScreenModel::signedAmount(shown->isIncome, shown->amount, context.currency(shown->currency, shown->accountID));
    case IsIncomeRole: return shown->isIncome;
    case AccountTitleRole: return context.accountTitle(shown->accountID).value_or(QString());
    default: return {};
    }
}

QHash<int, QByteArray> TransactionListModel::roleNames() const
{
    return {{RecordIDRole, QByteArrayLiteral("recordID")},         {CategoryNameRole, QByteArrayLiteral("categoryName")},
            {SystemNameRole, QByteArrayLiteral("systemName")},     {EmojiRole, QByteArrayLiteral("emoji")},
            {TintRole, QByteArrayLiteral("tint")},                 {AmountTextRole, QByteArrayLiteral("amountText")},
            {IsIncomeRole, QByteArrayLiteral("isIncome")},         {AccountTitleRole, QByteArrayLiteral("accountTitle")}};
}
