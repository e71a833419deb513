/*
 * Presents stored operations as a flat list, newest first, narrowed by a kind filter and a search
 * text. reload() picks one of three sources: a bare row count whose windows are read on demand, a
 * growing list of matching rowids while searching, or a complete in-memory list while the store
 * has unwritten changes. data() and remove() get their rows through row(), which serves the
 * in-memory list or loads a window and caches it. Changes of environment, filter, search text or
 * store lead back to reload(), except when the store merely reports deletions made through
 * remove(). Changes of row count are announced between the begin and end calls with m_changing
 * set, so that a view asking for more rows meanwhile is turned away.
 */
#include "App/Operations/TransactionListModel.h"

#include "App/ScreenKit/TransactionTint.h"
#include "App/ScreenKit/UiLogging.h"
#include "Models/FinanceCategory.h"
#include "Models/FinanceTransaction.h"
#include "Platform/Sqlite.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "Utilities/SignedAmount.h"
#include "Views/Components/PaletteColors.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The columns a row shows, after rowid and date; the SQL holds the schema's own names only.
constexpr const char* kRowColumns =
    "rowid, \"date\", \"id\", \"amount\", \"kindRawValue\", \"categoryName\", \"categoryIcon\", \"categoryEmoji\", "
    "\"categoryColorName\", \"accountID\", \"currency\", \"syncUpdatedAt\"";
constexpr const char* kTable = " FROM \"FinanceTransaction\"";
// The rowid tie-break makes the order total, which resuming after a known row depends on. kAfter
// and the `before` comparison in readWithUnwritten() express this same order, so the three must
// change together. After the key (date 100, rowid 7) come (100, 9) and (90, 2), but not (100, 3).
constexpr const char* kOrder = " ORDER BY \"date\" DESC, rowid ASC";
// Rows after a known one in list order.
constexpr const char* kAfter = "(\"date\" < ?1 OR (\"date\" = ?1 AND rowid > ?2))";
// Texts whose verdict is kept while one search lasts; past this the verdicts start afresh.
constexpr std::size_t kMaxVerdicts = 20000;

// Keeps NULL apart from an empty text: NULL gives no value at all.
std::optional<QString> optionalText(const SqliteStatement& stmt, int column)
{
    if (stmt.isNull(column))
        return std::nullopt;
    return internedText(stmt, column);
}

} // namespace

TransactionListModel::TransactionListModel(QObject* parent)
    : QAbstractListModel(parent),
      m_follower(this, {[this] { followStore(); }, [this] { followStore(); }, [this] { m_syncWatch.setClient(environment()->account()); }})
{
    connect(&m_syncWatch, &SyncStateWatch::changed, this, &TransactionListModel::followSyncState);
}

TransactionListModel::~TransactionListModel() = default;

// A null environment is accepted: the sync watch loses its client and followStore() leaves the
// list empty.
void TransactionListModel::setEnvironment(ScreenEnvironment* environment)
{
    if (!m_follower.follow(environment))
        return;
    m_syncWatch.setClient(environment ? environment->account() : nullptr);
    followStore();
    Q_EMIT environmentChanged();
}

void TransactionListModel::followStore()
{
    // The old connections go first, so a repeated call neither doubles the reactions nor keeps
    // listening to a previous store or currency provider.
    disconnect(m_storeConnection);
    disconnect(m_currencyConnection);
    if (LedgerStore* store = environment() ? environment()->store() : nullptr) {
        RecordContext& context = store->context();
        // The mask names the kinds of record that changed; testing this bit spares a reload when
        // no operation is among them.
        const quint64 bit = context.entityBit(FinanceTransaction::entityDescription());
        m_storeConnection = connect(&context, &RecordContext::objectsChanged, this, [this, bit](quint64 mask) {
            if (mask & bit)
                storeChanged();
        });
    }
    if (CurrencyContextProvider* provider = environment() ? environment()->currencyContext() : nullptr) {
        // Amounts show in their currencies and with account names from the context.
        m_currencyConnection = connect(provider, &CurrencyContextProvider::contextChanged, this, [this] {
            // Rows hold the raw amount, currency and account id, and data() formats them when
            // asked, so the cached windows stay valid and two roles are enough to refresh. The
            // count is checked because an empty list has no last index.
            if (m_count > 0)
                Q_EMIT dataChanged(index(0), index(m_count - 1), {AmountTextRole, AccountTitleRole});
        });
    }
    reload();
}

void TransactionListModel::followSyncState()
{
    UnsentChanges unsent = UnsentChanges::of(m_syncWatch.client());
    // Equal marks would give each row the same answer, so the views are not asked to refresh.
    if (unsent == m_unsent)
        return;
    m_unsent = unsent;
    if (m_count > 0)
        Q_EMIT dataChanged(index(0), index(m_count - 1), {UnsentRole});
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

// Builds the condition shared by counting, scanning and window reads. The parameters carry
// explicit numbers, so leaving a part out does not shift the others: 1 and 2 are the key to
// continue after, 3 the kind, and loadWindow() adds 4 and 5. A filter text other than "income" or
// "expense" restricts nothing.
std::string TransactionListModel::where(bool after) const
{
    std::string conditions = after ? kAfter : "";
    const char* kind = nullptr;
    if (m_kindFilter == QLatin1String("income"))
        kind = "\"kindRawValue\" = ?3";
    else if (m_kindFilter == QLatin1String("expense"))
        kind = "(\"kindRawValue\" IS NULL OR \"kindRawValue\" != ?3)";
    if (kind)
        conditions += (conditions.empty() ? "" : " AND ") + std::string(kind);
    return conditions.empty() ? conditions : " WHERE " + conditions;
}

// Must bind under exactly the filters for which where() writes ?3. Both bind "income", since an
// expense is defined as whatever is not income.
void TransactionListModel::bindKind(SqliteStatement& stmt) const
{
    if (m_kindFilter == QLatin1String("income") || m_kindFilter == QLatin1String("expense"))
        stmt.bind(3, QStringLiteral("income"));
}

void TransactionListModel::storeChanged()
{
    // The mark's bound also follows the clock (one set back makes every change unsent again).
    followSyncState();
    // When this turn's only change of operations is what was deleted here, the list already shows it.
    bool onlyRemovedHere = !m_removedHere.empty();
    if (LedgerStore* store = environment() ? environment()->store() : nullptr) {
        const EntityDescription& entity = FinanceTransaction::entityDescription();
        // Each changed operation must be both deleted and listed in m_removedHere. If one row was
        // removed here and another operation was edited in the same turn, the edited one fails the
        // test and the list is reloaded.
        for (const auto& record : store->context().recordsChangedThisTurn()) {
            if (!onlyRemovedHere)
                break;
            if (&record->entity() == &entity)
                onlyRemovedHere = record->isDeleted() && std::find(m_removedHere.begin(), m_removedHere.end(), record) != m_removedHere.end();
        }
    }
    // Cleared whatever the outcome, so that these deletions cannot excuse a later change from a
    // reload.
    m_removedHere.clear();
    if (!onlyRemovedHere)
        reload();
}

void TransactionListModel::reload()
{
    // Views may react to the reset by calling fetchMore(); the flag makes that return before it
    // inserts rows inside the reset.
    m_changing = true;
    beginResetModel();
    m_windows.clear();
    m_windowStarts.clear();
    m_unsaved.reset();
    m_matches.clear();
    m_scannedTo.reset();
    // Without a search there is nothing to scan, so canFetchMore() answers false; the search
    // branch below turns this off.
    m_scanDone = true;
    m_verdicts.clear();
    m_search.reset();
    const int before = m_count;
    m_count = 0;
    LedgerStore* store = environment() ? environment()->store() : nullptr;
    if (store) {
        try {
            if (!m_searchText.isEmpty())
                m_search = std::make_unique<LocalizedSearch>(m_searchText);
            // Unwritten changes take precedence over both other sources, because the stored rows
            // alone would show outdated operations.
            const auto unwritten = store->context().unwrittenChanges(FinanceTransaction::entityDescription());
            if (!unwritten.empty()) {
                m_unsaved = readWithUnwritten(store->context(), unwritten);
                m_count = int(m_unsaved->size());
            } else if (m_searchText.isEmpty()) {
                // Just the number is read here; the rows follow window by window when row() needs
                // them.
                SqliteStatement& count = store->context().prepareRead(std::string("SELECT COUNT(*)") + kTable + where(false));
                bindKind(count);
                m_count = int(count.scalar());
            } else {
                m_scanDone = false;
                // Finds the first windowSize matches and stops, which keeps typing in a long list
                // responsive; fetchMore() continues from there.
                scanForMatches(windowSize);
                m_count = int(m_matches.size());
            }
        } catch (const std::exception& error) {
            // An unreadable store shows an empty list; the next change reads it again.
            qCWarning(uiLog) << "The operations could not be counted:" << error.what();
            // The failure may have come halfway, so the partial results are dropped to agree with
            // a count of zero.
            m_unsaved.reset();
            m_matches.clear();
            m_scanDone = true;
            m_count = 0;
        }
    }
    // Rounds up to whole windows: if windowSize were 100, 250 rows would give (250 + 99) / 100 =
    // 3. The new entries are empty, meaning that the start of that window is not known yet.
    m_windowStarts.resize(std::size_t((m_count + windowSize - 1) / windowSize));
    endResetModel();
    m_changing = false;
    if (before != m_count)
        Q_EMIT countChanged();
}

// Remembers the verdict for each text, because category names repeat across many operations. An
// empty text never matches. Needs m_search to be set, which both callers check first.
bool TransactionListModel::matches(std::string_view text)
{
    if (text.empty())
        return false;
    if (auto known = m_verdicts.find(text); known != m_verdicts.end())
        return known->second;
    // Dropping the whole cache bounds its memory and costs no more than searching some texts
    // again.
    if (m_verdicts.size() >= kMaxVerdicts)
        m_verdicts.clear();
    const bool found = m_search->foundIn(text);
    m_verdicts.emplace(std::string(text), found);
    return found;
}

// `wanted` is the total number of matches to reach, not how many to add. The scan resumes behind
// m_scannedTo, so rows already examined are not read again.
void TransactionListModel::scanForMatches(std::size_t wanted)
{
    LedgerStore* store = environment() ? environment()->store() : nullptr;
    if (!store || !m_search || m_scanDone)
        return;
    SqliteStatement& scan = store->context().prepareRead(std::string("SELECT rowid, \"date\", \"categoryName\", \"note\"") + kTable
                                                         + where(m_scannedTo.has_value()) + kOrder);
    if (m_scannedTo) {
        scan.bind(1, m_scannedTo->date);
        scan.bind(2, m_scannedTo->rowId);
    }
    bindKind(scan);
    try {
        bool more = true;
        // The order of the two tests matters: once enough matches are found, step() is not called
        // and `more` stays true, so the scan counts as unfinished. If the last match was also the
        // last row, the next fetchMore() finds nothing and ends the scan.
        while (m_matches.size() < wanted && (more = scan.step())) {
            // Recorded for rows that do not match as well, otherwise the next scan would go
            // through them again.
            m_scannedTo = Key{scan.int64(1), scan.int64(0)};
            if (matches(scan.utf8(2)) || matches(scan.utf8(3)))
                m_matches.push_back(scan.int64(0));
        }
        m_scanDone = !more;
        // The loop often stops in the middle of the result, and a SQLite statement left unreset
        // keeps its read open.
        scan.reset();
    } catch (...) {
        scan.reset();
        throw;
    }
}

bool TransactionListModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !m_scanDone; }

void TransactionListModel::fetchMore(const QModelIndex& parent)
{
    // Asked by a view from within the announcement of another change: the rows come on its next ask.
    if (parent.isValid() || m_scanDone || m_changing)
        return;
    try {
        scanForMatches(m_matches.size() + windowSize);
    } catch (const std::exception& error) {
        // What was found stays listed; the next change of the store reads the list again.
        qCWarning(uiLog) << "The search stopped, the store could not be read:" << error.what();
        // Ends further asking by the view; matches collected before the failure are still inserted
        // below.
        m_scanDone = true;
    }
    const int found = int(m_matches.size());
    // Without new matches there is no valid range to announce as inserted.
    if (found == m_count)
        return;
    // The last window may have been read while it was short.
    if (m_count > 0)
        m_windows.erase((m_count - 1) / windowSize);
    m_changing = true;
    // Both ends are inclusive: growing from 100 to 150 rows announces 100 to 149.
    beginInsertRows({}, m_count, found - 1);
    m_count = found;
    m_windowStarts.resize(std::size_t((m_count + windowSize - 1) / windowSize));
    endInsertRows();
    m_changing = false;
    Q_EMIT countChanged();
}

// A removal shifts the rows behind it, so this window and the later ones are stale. The start of
// `window` itself is kept, because it is the key of the last row before it, which did not move.
// With a windowSize of 50, removing row 120 drops windows from 2 on and keeps start 2 (row 99),
// but resets start 3, since another row now ends window 2.
void TransactionListModel::dropWindowsFrom(int window)
{
    m_windows.erase(m_windows.lower_bound(window), m_windows.end());
    for (std::size_t later = std::size_t(window) + 1; later < m_windowStarts.size(); ++later)
        m_windowStarts[later].reset();
}

void TransactionListModel::setProblem(const QString& id, const QString& problem)
{
    if (id == m_problemID && problem == m_problem)
        return;
    m_problemID = id;
    m_problem = problem;
    Q_EMIT problemChanged();
}

// The order is deliberate: find the record, write the deletion journal, remove from the store,
// then update the list. A failure in the first two steps returns false with the operation still in
// place. True means the row has left the list.
bool TransactionListModel::remove(int index)
{
    // Points into a cached window or m_unsaved, so it must not be used once the rows are erased
    // below.
    const Row* shown = row(index);
    LedgerStore* store = environment() ? environment()->store() : nullptr;
    ServerAccountStore* account = environment() ? environment()->account() : nullptr;
    if (!shown || !store || !account)
        return false;
    const QString shownID = shown->id.toString(QUuid::WithoutBraces);
    std::shared_ptr<FinanceTransaction> record;
    try {
        FetchDescriptor<FinanceTransaction> byID;
        byID.predicate.push_back(Condition::equal("id", shown->id));
        byID.limit = 1;
        const auto found = store->context().fetch(byID);
        // Deleted elsewhere meanwhile: its row goes with the next read.
        if (found.empty())
            return false;
        record = found.front();
    } catch (const std::exception&) {
        setProblem(shownID, QCoreApplication::translate("TransactionListModel", "Не удалено: записи не прочитаны."));
        return false;
    }
    // A deletion the server would never hear of would bring the operation back at the next pull.
    if (!account->deletionJournal().add(QStringLiteral("transaction"), record->wireID(),
                                          ServerAccountStore::localChangeStamp(account, record->syncUpdatedAt()))) {
        setProblem(shownID, QCoreApplication::translate("TransactionListModel", "Не удалено: журнал удалений не записан."));
        return false;
    }
    setProblem(QString(), QString());
    store->context().remove(record);
    // Lets storeChanged() recognise this deletion and keep the list instead of resetting the
    // model.
    m_removedHere.push_back(record);

    m_changing = true;
    // Just the sources that list rows one by one need an erase; in the plain mode the smaller
    // count and the dropped windows suffice.
    beginRemoveRows({}, index, index);
    if (m_unsaved)
        m_unsaved->erase(m_unsaved->begin() + index);
    else if (!m_searchText.isEmpty())
        m_matches.erase(m_matches.begin() + index);
    dropWindowsFrom(index / windowSize);
    --m_count;
    // The last window may disappear: with a windowSize of 50, going from 101 rows to 100 leaves
    // two windows instead of three.
    m_windowStarts.resize(std::size_t((m_count + windowSize - 1) / windowSize));
    endRemoveRows();
    m_changing = false;
    Q_EMIT countChanged();
    return true;
}

// The column numbers follow kRowColumns, from rowid at 0 to syncUpdatedAt at 11, so a column added
// or moved there must be changed here too. Missing values get defaults: no kind reads as an
// expense, and a missing icon or colour gets a fixed name.
TransactionListModel::Row TransactionListModel::rowFrom(const SqliteStatement& stmt)
{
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
    row.syncUpdatedAt = stmt.isNull(11) ? 0 : stmt.int64(11);
    return row;
}

// Saving fails, so the store holds what was last saved: its rows are read whole (filtered and
// searched as usual) and the changed records take the place of theirs. Rare and short-lived, so
// the list is held whole instead of window by window.
std::vector<TransactionListModel::Row> TransactionListModel::readWithUnwritten(RecordContext& context,
                                                                             const std::vector<std::shared_ptr<Record>>& unwritten)
{
    std::vector<std::int64_t> replaced;
    // A row id of 0 marks a record not stored yet, which has no stored row to replace. Deleted
    // records are included, so their stored rows vanish and nothing takes their place.
    for (const auto& record : unwritten)
        if (record->storeRowId() != 0)
            replaced.push_back(record->storeRowId());
    std::sort(replaced.begin(), replaced.end());
    // Repeats the kind filter of where() in code, because the changed records come from a SELECT
    // without a table and must pass the same test as stored rows. Column 5 is the category name
    // and 12 the note, which both queries here append after the columns of rowFrom().
    const auto wanted = [this](const SqliteStatement& stmt) {
        const bool income = !stmt.isNull(4) && stmt.utf8(4) == "income";
        if ((m_kindFilter == QLatin1String("income") && !income) || (m_kindFilter == QLatin1String("expense") && income))
            return false;
        return !m_search || matches(stmt.utf8(5)) || matches(stmt.utf8(12));
    };
    std::vector<Row> rows;
    SqliteStatement& stored = context.prepareStoredRead(std::string("SELECT ") + kRowColumns + ", \"note\"" + kTable + kOrder);
    try {
        while (stored.step())
            if (!std::binary_search(replaced.begin(), replaced.end(), stored.int64(0)) && wanted(stored))
                rows.push_back(rowFrom(stored));
        stored.reset();
    } catch (...) {
        stored.reset();
        throw;
    }
    // A changed record read through the same columns converts exactly as a stored row does.
    const EntityDescription& entity = FinanceTransaction::entityDescription();
    SqliteStatement& values = context.prepareStoredRead("SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
    // Must keep the order of kRowColumns after rowid, with the note last. Parameter 1 is the row
    // id, so entry 0 (date) binds to parameter 2 and entry 11 (note) to parameter 13, read back as
    // column 12.
    const char* const columns[] = {"date", "id", "amount", "kindRawValue", "categoryName", "categoryIcon",
                                   "categoryEmoji", "categoryColorName", "accountID", "currency", "syncUpdatedAt", "note"};
    const auto sorted = std::ptrdiff_t(rows.size());
    for (const auto& record : unwritten) {
        if (record->isDeleted())
            continue;
        values.bind(1, record->storeRowId());
        for (int i = 0; i < 12; ++i)
            bindSqlValue(values, i + 2, entity.columnValue(*record, entity.columnIndex(columns[i])));
        if (values.step() && wanted(values))
            rows.push_back(rowFrom(values));
        // SQLite rejects new bindings on a statement that has been stepped and not reset, so this
        // has to happen before the next record.
        values.reset();
    }
    // Newest first; among equal dates in store order, records not stored yet last.
    const auto before = [](const Row& a, const Row& b) {
        // Among equal dates, row ids 5, 0 and 8 come out as 5, 8, 0, because 0 is treated as the
        // largest position.
        const auto position = [](const Row& r) { return r.rowId ? r.rowId : INT64_MAX; };
        return a.date != b.date ? a.date > b.date : position(a) < position(b);
    };
    // The stored rows already arrive in list order, so sorting the appended ones and merging the
    // two runs is enough.
    std::sort(rows.begin() + sorted, rows.end(), before);
    std::inplace_merge(rows.begin(), rows.begin() + sorted, rows.end(), before);
    return rows;
}

// Reads one window: by the remembered rowids while searching, otherwise from the nearest known
// key. Although const, it notes where the next window starts, so scrolling onwards needs no
// offset. On failure it returns no rows.
TransactionListModel::Window TransactionListModel::loadWindow(int window) const
{
    Window loaded;
    LedgerStore* store = environment() ? environment()->store() : nullptr;
    if (!store)
        return loaded;
    RecordContext& context = store->context();
    try {
        if (!m_searchText.isEmpty()) {
            SqliteStatement& byRow = context.prepareRead(std::string("SELECT ") + kRowColumns + kTable + " WHERE rowid = ?");
            const std::size_t first = std::size_t(window) * windowSize;
            for (std::size_t i = first; i < std::min(m_matches.size(), first + windowSize); ++i) {
                byRow.bind(1, m_matches[i]);
                // A rowid no longer in the store is skipped, which leaves the window shorter;
                // row() then answers null for the offsets beyond its end.
                if (byRow.step())
                    loaded.rows.push_back(rowFrom(byRow));
                byRow.reset();
            }
            return loaded;
        }
        // From the nearest window whose start is known, skipping the windows between.
        int from = window;
        // Window 0 needs no key, so the walk back always ends. If window 7 is wanted and start 4
        // is the nearest known, reading begins after that key and skips (7 - 4) * windowSize rows,
        // rather than seven windows from the top.
        while (from > 0 && !m_windowStarts[std::size_t(from)])
            --from;
        const std::string sql = std::string("SELECT ") + kRowColumns + kTable + where(from > 0) + kOrder + " LIMIT ?4 OFFSET ?5";
        SqliteStatement& stmt = context.prepareRead(sql);
        if (from > 0) {
            stmt.bind(1, m_windowStarts[std::size_t(from)]->date);
            stmt.bind(2, m_windowStarts[std::size_t(from)]->rowId);
        }
        bindKind(stmt);
        stmt.bind(4, std::int64_t(windowSize));
        stmt.bind(5, std::int64_t(window - from) * windowSize);
        while (stmt.step())
            loaded.rows.push_back(rowFrom(stmt));
        stmt.reset();
    } catch (const std::exception& error) {
        qCWarning(uiLog) << "A page of operations could not be read:" << error.what();
        loaded.rows.clear();
    }
    // The last row read is the key after which the next window begins. The last window has no
    // successor, hence the bounds check.
    if (!loaded.rows.empty() && std::size_t(window + 1) < m_windowStarts.size())
        m_windowStarts[std::size_t(window + 1)] = Key{loaded.rows.back().date, loaded.rows.back().rowId};
    return loaded;
}

// Null for an index out of range or a row that could not be read. The pointer lasts until its
// window is evicted or dropped, so callers use it at once and do not keep it. With a windowSize of
// 50, index 130 is offset 30 of window 2.
const TransactionListModel::Row* TransactionListModel::row(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    if (m_unsaved)
        return std::size_t(index) < m_unsaved->size() ? &(*m_unsaved)[std::size_t(index)] : nullptr;
    const int window = index / windowSize;
    auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        // Makes room before loading, by giving up the window used longest ago, so the cache never
        // exceeds keptWindows and the new window cannot be the one evicted.
        if (m_windows.size() >= keptWindows) {
            auto oldest = std::min_element(m_windows.begin(), m_windows.end(),
                                           [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            m_windows.erase(oldest);
        }
        found = m_windows.emplace(window, loadWindow(window)).first;
    }
    // A running counter serves as the time of use: a higher number means used more recently.
    found->second.lastUse = ++m_uses;
    const std::size_t offset = std::size_t(index % windowSize);
    return offset < found->second.rows.size() ? &found->second.rows[offset] : nullptr;
}

// Counts the rows cached in windows; the in-memory list of m_unsaved is not included.
std::size_t TransactionListModel::heldRowCount() const
{
    std::size_t rows = 0;
    for (const auto& [number, window] : m_windows)
        rows += window.rows.size();
    return rows;
}

int TransactionListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

QVariant TransactionListModel::data(const QModelIndex& index, int role) const
{
    // Turns away indexes of another model, out of range or with a parent, before the row lookup.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row* shown = row(index.row());
    if (!shown)
        return {};
    const CurrencyContext& context =
        CurrencyContextProvider::contextOf(environment() ? environment()->currencyContext() : nullptr);
    switch (role) {
    // The same brace-free form that remove() passes to setProblem(), so the two can be compared as
    // text.
    case RecordIDRole: return shown->id.toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case CategoryNameRole: return FinanceCategory::shownNameOf(shown->categoryName);
    case SystemNameRole: return shown->icon;
    case EmojiRole: return shown->emoji;
    case TintRole: return PaletteColors::token(transactionTint(shown->colorName, shown->categoryName));
    case AmountTextRole:
        return signedAmount(shown->isIncome, shown->amount, context.currency(shown->currency, shown->accountID));
    case IsIncomeRole: return shown->isIncome;
    case AccountTitleRole: return context.accountTitle(shown->accountID).value_or(QString());
    // Worked out when asked rather than stored in the row, which is why followSyncState() needs no
    // new read.
    case UnsentRole: return m_unsent.isUnsentStored(shown->syncUpdatedAt);
    default: return {};
    }
}

// These names are what QML delegates bind to, so renaming one breaks them. Qt::DisplayRole gets no
// name here, but data() answers it with the category name.
QHash<int, QByteArray> TransactionListModel::roleNames() const
{
    return {{RecordIDRole, QByteArrayLiteral("recordID")},         {CategoryNameRole, QByteArrayLiteral("categoryName")},
            {SystemNameRole, QByteArrayLiteral("systemName")},     {EmojiRole, QByteArrayLiteral("emoji")},
            {TintRole, QByteArrayLiteral("tint")},                 {AmountTextRole, QByteArrayLiteral("amountText")},
            {IsIncomeRole, QByteArrayLiteral("isIncome")},         {AccountTitleRole, QByteArrayLiteral("accountTitle")},
            {UnsentRole, QByteArrayLiteral("unsent")}};
}
