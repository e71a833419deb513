#pragma once

#include "Platform/Instant.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

class SqliteDatabase;

// Typed key-value preferences kept in their own SQLite file. Keys are used exactly as given.
// Every write is committed before the call returns. Reads come from an in-memory copy.
class Preferences : public QObject {
    Q_OBJECT
public:
    using Value = std::variant<QString, qint64, Instant, QByteArray>;

    // The app's preferences, under the application config folder (or TALLISK_DATA_DIR, DataDirectory).
    static Preferences& standard();
    // The file standard() opens.
    static QString standardFile();
    // Makes standard() answer `replacement` (null restores the real one), so one test program can
    // play two devices.
    static void setStandardForTesting(Preferences* replacement);

    // A store on `path`; an empty path keeps the values in memory only. A file that cannot be used
    // (damaged, not a database, a table of another shape) is renamed to "<path>.damaged-<time>" and a
    // fresh file takes its place; one line is logged. When the disk fails to open or read the file,
    // or not even a fresh file can be made, the file stays as it is, values last for this run only
    // (starting empty) and every write returns false.
    explicit Preferences(const QString& path, QObject* parent = nullptr);
    ~Preferences() override;

    // Each getter is absent when the key is missing or holds a value of another type.
    std::optional<QString> string(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<Instant> instant(const QString& key) const;
    std::optional<QByteArray> bytes(const QString& key) const;
    std::optional<Value> value(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;

    // Setters return false when the value could not be written; the old value then stays.
    bool setString(const QString& key, const QString& value);
    bool setInteger(const QString& key, qint64 value);
    bool setInstant(const QString& key, Instant value);
    bool setBytes(const QString& key, const QByteArray& value);
    bool setValue(const QString& key, const Value& value);
    bool remove(const QString& key);
    // Removes every key (tests and a full reset); false when some could not be removed.
    bool clear();

    QString path() const { return m_path; }
    // False when no file could be opened or made: values then last for this run only.
    bool isWritable() const { return m_writable; }
    // The open connection, for tests that reach under the interface.
    SqliteDatabase& database() { return *m_db; }

Q_SIGNALS:
    void changed(const QString& key);

private:
    void load();

    QString m_path;
    std::unique_ptr<SqliteDatabase> m_db;
    QHash<QString, Value> m_values;
    bool m_writable = true;
};
