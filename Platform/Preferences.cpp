#include "Platform/Preferences.h"

#include "Platform/Sqlite.h"

#include <QDir>
#include <QStandardPaths>

namespace {

enum ValueType : int { TextType = 1, IntegerType = 2, InstantType = 3, BytesType = 4 };

std::unique_ptr<SqliteDatabase> openDatabase(const QString& path)
{
    try {
        auto db = SqliteDatabase::open(path);
        if (!path.isEmpty()) {
            db->exec("PRAGMA journal_mode=WAL");
            // WAL with NORMAL sync: a committed write survives a killed process.
            db->exec("PRAGMA synchronous=NORMAL");
        }
        db->exec("CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
        return db;
    } catch (const SqliteError&) {
        return nullptr;
    }
}

} // namespace

namespace {
Preferences* g_standardReplacement = nullptr;
}

void Preferences::setStandardForTesting(Preferences* replacement) { g_standardReplacement = replacement; }

Preferences& Preferences::standard()
{
    if (g_standardReplacement)
        return *g_standardReplacement;
    static Preferences* instance = [] {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(dir);
        return new Preferences(dir + QStringLiteral("/preferences.sqlite"));
    }();
    return *instance;
}

Preferences::Preferences(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    m_db = openDatabase(path);
    // A preferences file that cannot be opened must not stop the app: keep the values in memory.
    if (!m_db)
        m_db = openDatabase(QString());
    load();
}

Preferences::~Preferences() = default;

void Preferences::load()
{
    if (!m_db)
        return;
    try {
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
    } catch (const SqliteError&) {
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
    } catch (const SqliteError&) {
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
    try {
        auto& stmt = m_db->prepare("DELETE FROM preferences WHERE key = ?");
        stmt.bind(1, key);
        stmt.run();
    } catch (const SqliteError&) {
        return false;
    }
    m_values.remove(key);
    Q_EMIT changed(key);
    return true;
}

void Preferences::clear()
{
    const QStringList all = keys();
    for (const QString& key : all)
        remove(key);
}
