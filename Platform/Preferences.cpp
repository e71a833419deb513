#include "Platform/Preferences.h"

#include "Platform/DataDirectory.h"
#include "Platform/PreferencesLogging.h"
#include "Platform/Sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

enum ValueType : int { TextType = 1, IntegerType = 2, InstantType = 3, BytesType = 4 };

Preferences* g_standardReplacement = nullptr;

// Opens the file and checks that its table has the shape every read and write relies on. Throws
// SqliteError when the file is not a database, is damaged or holds another table of that name.
std::unique_ptr<SqliteDatabase> openDatabase(const QString& path)
{
    if (!path.isEmpty() && QFileInfo(path).isDir())
        throw SqliteError(SQLITE_CANTOPEN, "a folder is in the way");
    auto db = SqliteDatabase::open(path);
    // Checked before anything is written, so that a file that is set aside stays as it was.
    auto& check = db->prepare("PRAGMA quick_check(1)");
    const bool intact = check.step() && check.text(0) == QLatin1String("ok");
    check.reset();
    if (!intact)
        throw SqliteError(SQLITE_CORRUPT, "the file is damaged");
    // "INSERT OR REPLACE" needs the key to be the primary key; a table of another shape would fail every write.
    std::string shape;
    auto& columns = db->prepare("SELECT name, pk FROM pragma_table_info('preferences') ORDER BY cid");
    while (columns.step())
        shape += columns.text(0).toStdString() + ":" + std::to_string(columns.int64(1)) + " ";
    if (!shape.empty() && shape != "key:1 type:0 value:0 ")
        throw SqliteError(SQLITE_CORRUPT, "the preferences table has another shape");
    if (!path.isEmpty()) {
        db->exec("PRAGMA journal_mode=WAL");
        // As the record store: a deletion saved there must not outlive its journal entry after a power cut.
        db->exec("PRAGMA synchronous=FULL");
    }
    db->exec("CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
    return db;
}

// Whether the file itself is of no use (damaged, not a database, a table of another shape, a folder),
// as opposed to a disk that failed to open or read it this time.
bool isUnusable(const QString& path, const SqliteError& error)
{
    const int primary = error.code() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || QFileInfo(path).isDir();
}

// Moves the file (with its write-ahead log) out of the way, keeping it beside the new one.
QString setAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QDir().rename(path, aside))
        return QString();
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            QDir().rename(companion, aside + QLatin1String(suffix));
    }
    return aside;
}

} // namespace

void Preferences::setStandardForTesting(Preferences* replacement) { g_standardReplacement = replacement; }

QString Preferences::standardFile() { return DataDirectory::preferences() + QStringLiteral("/preferences.sqlite"); }

Preferences& Preferences::standard()
{
    if (g_standardReplacement)
        return *g_standardReplacement;
    static Preferences* instance = [] {
        QDir().mkpath(DataDirectory::preferences());
        return new Preferences(standardFile());
    }();
    return *instance;
}

Preferences::Preferences(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    try {
        m_db = openDatabase(path);
        load();
        return;
    } catch (const SqliteError& error) {
        m_db.reset();
        m_values.clear();
        if (path.isEmpty())
            throw;
        if (!isUnusable(path, error)) {
            // The disk failed to open or read a file that may be whole: it stays as it is, for the next
            // start to read, and this run keeps its values in memory and reports every write as failed.
            qCWarning(preferencesLog, "Preferences file %s cannot be read now (%s); it is kept as it is, and preferences cannot be saved in this run",
                     qUtf8Printable(path), error.what());
            m_db = openDatabase(QString());
            m_writable = false;
            return;
        }
        // A file that cannot be used is kept, under a name that says why, and a fresh one takes its place.
        const QString aside = setAside(path);
        qCWarning(preferencesLog, "Preferences file %s cannot be used (%s); %s, starting with fresh preferences", qUtf8Printable(path), error.what(),
                 aside.isEmpty() ? "it could not be moved aside" : qUtf8Printable(QStringLiteral("set aside as ") + aside));
    }
    try {
        m_db = openDatabase(path);
    } catch (const SqliteError& error) {
        // Nowhere to keep them: values are readable for this run, and every write reports its failure.
        qCWarning(preferencesLog, "Preferences file %s cannot be created (%s); preferences cannot be saved", qUtf8Printable(path), error.what());
        m_db = openDatabase(QString());
        m_writable = false;
    }
}

Preferences::~Preferences() = default;

void Preferences::load()
{
    auto& stmt = m_db->prepare("SELECT key, type, value FROM preferences");
    while (stmt.step()) {
        const QString key = stmt.text(0);
        switch (stmt.int64(1)) {
        case TextType: m_values.insert(key, stmt.text(2)); break;
        case IntegerType: m_values.insert(key, qint64(stmt.int64(2))); break;
        case InstantType: m_values.insert(key, Instants::fromMicros(stmt.int64(2))); break;
        case BytesType: m_values.insert(key, stmt.blob(2)); break;
        default: break;
        }
    }
}

std::optional<Preferences::Value> Preferences::value(const QString& key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

template <class T>
static std::optional<T> typed(const QHash<QString, Preferences::Value>& values, const QString& key)
{
    auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    if (const T* v = std::get_if<T>(&*it))
        return *v;
    return std::nullopt;
}

std::optional<QString> Preferences::string(const QString& key) const { return typed<QString>(m_values, key); }
std::optional<qint64> Preferences::integer(const QString& key) const { return typed<qint64>(m_values, key); }
std::optional<Instant> Preferences::instant(const QString& key) const { return typed<Instant>(m_values, key); }
std::optional<QByteArray> Preferences::bytes(const QString& key) const { return typed<QByteArray>(m_values, key); }
bool Preferences::contains(const QString& key) const { return m_values.contains(key); }
QStringList Preferences::keys() const { return m_values.keys(); }

bool Preferences::setString(const QString& key, const QString& value) { return setValue(key, value); }
bool Preferences::setInteger(const QString& key, qint64 value) { return setValue(key, value); }
bool Preferences::setInstant(const QString& key, Instant value) { return setValue(key, value); }
bool Preferences::setBytes(const QString& key, const QByteArray& value) { return setValue(key, value); }

bool Preferences::setValue(const QString& key, const Value& value)
{
    if (!m_writable)
        return false;
    try {
        auto& stmt = m_db->prepare("INSERT OR REPLACE INTO preferences (key, type, value) VALUES (?, ?, ?)");
        stmt.bind(1, key);
        std::visit(
            [&stmt](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, QString>) {
                    stmt.bind(2, std::int64_t(TextType));
                    stmt.bind(3, v);
                } else if constexpr (std::is_same_v<V, qint64>) {
                    stmt.bind(2, std::int64_t(IntegerType));
                    stmt.bind(3, std::int64_t(v));
                } else if constexpr (std::is_same_v<V, Instant>) {
                    stmt.bind(2, std::int64_t(InstantType));
                    stmt.bind(3, std::int64_t(Instants::toMicros(v)));
                } else {
                    stmt.bind(2, std::int64_t(BytesType));
                    stmt.bindBlob(3, v);
                }
            },
            value);
        stmt.run();
    } catch (const SqliteError& error) {
        qCWarning(preferencesLog, "A preference could not be written (%s); it keeps its old value", error.what());
        return false;
    }
    m_values.insert(key, value);
    Q_EMIT changed(key);
    return true;
}

bool Preferences::remove(const QString& key)
{
    if (!m_values.contains(key))
        return true;
    if (!m_writable)
        return false;
    try {
        auto& stmt = m_db->prepare("DELETE FROM preferences WHERE key = ?");
        stmt.bind(1, key);
        stmt.run();
    } catch (const SqliteError& error) {
        qCWarning(preferencesLog, "A preference could not be removed (%s); it keeps its value", error.what());
        return false;
    }
    m_values.remove(key);
    Q_EMIT changed(key);
    return true;
}

bool Preferences::clear()
{
    bool removed = true;
    const QStringList all = keys();
    for (const QString& key : all)
        removed = remove(key) && removed;
    return removed;
}
