/*
 * Exercises the typed key-value store kept in an SQLite file, above all what happens to the file.
 * Tests write through one object and read through a second one on the same path, so a value counts
 * only when it has reached the disk. Unusable files are expected to be moved aside and replaced,
 * while a disk error at opening must leave the file alone and turn writing off for that object.
 * Failed writes are provoked by a fault injector or by a lowered SQLite limit.
 */
#include "Platform/Preferences.h"
#include "Platform/Sqlite.h"
#include "tests/support/SqliteFaultInjector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

// A file that cannot be opened reads as empty, just like an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PreferencesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("prefs.sqlite")); }
};

// The inner scope closes the first object before the second opens the file, so the values can only
// come from the disk.
TEST_F(PreferencesTest, KeepsEachTypedValueAcrossReopening)
{
    const QString textKey = QStringLiteral("tallisk.server.cursor.https://host/a:8443.user");
    // The length is given because the first byte is zero and would otherwise end the array.
    const QByteArray bytes("\x00\x01\xff", 3);
    {
        Preferences prefs(path());
        ASSERT_TRUE(prefs.setString(textKey, QStringLiteral("значение")));
        // Minus 2 to the power of 60 does not fit 32 bits, so a narrowing on the way would show.
        ASSERT_TRUE(prefs.setInteger(QStringLiteral("i"), -(qint64(1) << 60)));
        ASSERT_TRUE(prefs.setInstant(QStringLiteral("t"), Instants::fromMicros(1234567890123456)));
        ASSERT_TRUE(prefs.setBytes(QStringLiteral("b"), bytes));
        ASSERT_TRUE(prefs.setBytes(QStringLiteral("empty"), QByteArray()));
    }

    Preferences reopened(path());

    EXPECT_EQ(reopened.string(textKey), QStringLiteral("значение"));
    EXPECT_EQ(reopened.integer(QStringLiteral("i")), -(qint64(1) << 60));
    EXPECT_EQ(reopened.instant(QStringLiteral("t")), Instants::fromMicros(1234567890123456));
    EXPECT_EQ(reopened.bytes(QStringLiteral("b")), bytes);
    // Empty bytes are a value: the key must exist and hold nothing, which is different from a key
    // that was not set.
    ASSERT_TRUE(reopened.bytes(QStringLiteral("empty")).has_value());
    EXPECT_TRUE(reopened.bytes(QStringLiteral("empty"))->isEmpty());
    QStringList keys = reopened.keys();
    // Sorted first, so the test does not depend on the order in which keys are listed.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("b"), QStringLiteral("empty"), QStringLiteral("i"), QStringLiteral("t"), textKey}));
}

// The type is stored with the value, so a text is not converted for the other getters; they answer
// as if the key were missing. The last line asks a second object, which shows that the removal was
// written and not only remembered.
TEST_F(PreferencesTest, GettersOfAnotherTypeAndRemovedKeysReadAsAbsent)
{
    Preferences prefs(path());
    prefs.setString(QStringLiteral("k"), QStringLiteral("text"));

    EXPECT_FALSE(prefs.bytes(QStringLiteral("k")).has_value());
    EXPECT_FALSE(prefs.integer(QStringLiteral("k")).has_value());
    EXPECT_FALSE(prefs.instant(QStringLiteral("k")).has_value());

    prefs.remove(QStringLiteral("k"));
    EXPECT_FALSE(prefs.string(QStringLiteral("k")).has_value());
    EXPECT_FALSE(Preferences(path()).contains(QStringLiteral("k")));
}

TEST_F(PreferencesTest, ReportsEachChangeWithItsKey)
{
    Preferences prefs(path());
    QSignalSpy spy(&prefs, &Preferences::changed);

    prefs.setString(QStringLiteral("appTheme"), QStringLiteral("dark"));
    prefs.remove(QStringLiteral("appTheme"));
    // Nothing changes here, so no signal is due: one set and one removal make the expected count
    // of 2.
    prefs.remove(QStringLiteral("never-set"));

    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("appTheme"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("appTheme"));
}

TEST_F(PreferencesTest, AFileThatCannotBeUsedIsSetAsideAndAFreshOneKeepsTheValues)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    // Makes a step that runs one statement on a new database at the path. The statement is a
    // string literal, so holding only its pointer is enough.
    const auto withDatabase = [](const char* sql) {
        return [sql](const QString& path) { SqliteDatabase::open(path)->exec(sql); };
    };
    const Case cases[] = {
        {"not a database",
         [](const QString& path) {
             QFile file(path);
             file.open(QIODevice::WriteOnly);
             // 17 characters repeated 300 times give 5100 bytes of plain text where a database
             // header should be.
             file.write(QByteArray("no database here ").repeated(300));
         }},
        {"a table of another shape", withDatabase("CREATE TABLE preferences (key TEXT, value TEXT)")},
        {"a key that is not the primary key", withDatabase("CREATE TABLE preferences (key TEXT NOT NULL, type INTEGER NOT NULL, value)")},
        {"a folder in the way", [](const QString& path) { QDir().mkpath(path); }},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("prefs.sqlite"));
        c.make(file);
        // Only a file has bytes to compare later. For the folder this stays empty and the
        // comparison below is passed over.
        const QByteArray before = QFileInfo(file).isFile() ? readAll(file) : QByteArray();

        {
            Preferences prefs(file);
            EXPECT_TRUE(prefs.keys().isEmpty()) << c.name;
            EXPECT_TRUE(prefs.setString(QStringLiteral("tallisk.server.deletionJournal.v1"), QStringLiteral("[]"))) << c.name;
        }

        // Another object reads the value back, so the fresh file really took the old one's place
        // on the disk.
        EXPECT_EQ(Preferences(file).string(QStringLiteral("tallisk.server.deletionJournal.v1")), QStringLiteral("[]")) << c.name;
        // Exactly one file may be set aside, although the path was opened twice; a second one
        // would mean the fresh file was rejected too.
        const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("prefs.sqlite.damaged-*")});
        ASSERT_EQ(aside.size(), 1) << c.name << " " << aside.join(u' ').toStdString();
        if (!before.isEmpty()) {
            EXPECT_EQ(readAll(folder.filePath(aside[0])), before) << c.name;
        }
    }
}

// A disk error says nothing about the file's content, so it must not be treated like a damaged
// file: moving it aside would lose good values over a passing fault.
TEST_F(PreferencesTest, AFileTheDiskFailsToOpenIsKeptAsItIsAndThisRunWritesNothing)
{
    {
        Preferences prefs(path());
        ASSERT_TRUE(prefs.setString(QStringLiteral("tallisk.server.deletionJournal.v1"), QStringLiteral("[1]")));
    }
    const QByteArray before = readAll(path());
    SqliteFaultInjector& disk = SqliteFaultInjector::install();
    disk.reset();
    disk.arm(1, SqliteFaultInjector::Error::ioError, true);

    {
        Preferences prefs(path());
        // The fault covers only the opening. The disk works again for the checks below, yet the
        // object stays unwritable, so it cannot replace values it was unable to read.
        disk.disarm();
        EXPECT_FALSE(prefs.isWritable());
        EXPECT_TRUE(prefs.keys().isEmpty());
        EXPECT_FALSE(prefs.setString(QStringLiteral("tallisk.server.deletionJournal.v1"), QStringLiteral("[]")));
    }

    // Proves that the injected error was met; otherwise the checks could pass without a failure
    // having taken place.
    EXPECT_TRUE(disk.fired());
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("prefs.sqlite.damaged-*")}).isEmpty());
    EXPECT_EQ(readAll(path()), before);
    EXPECT_EQ(Preferences(path()).string(QStringLiteral("tallisk.server.deletionJournal.v1")), QStringLiteral("[1]"));
}

TEST_F(PreferencesTest, WritesAreFullySyncedAndAFailedWriteIsReportedAndChangesNothing)
{
    Preferences prefs(path());
    EXPECT_EQ(prefs.database().prepare("PRAGMA synchronous").scalar(), 2); // FULL
    ASSERT_TRUE(prefs.setString(QStringLiteral("k"), QStringLiteral("old")));
    // Created after the successful write, so a count of 0 covers just the two failed ones.
    QSignalSpy spy(&prefs, &Preferences::changed);
    // Values over 100 bytes are now refused by this connection, so the 200-byte writes below fail
    // without a broken disk. The limit belongs to the connection, and the object opened at the end
    // reads without it.
    sqlite3_limit(prefs.database().handle(), SQLITE_LIMIT_LENGTH, 100);

    EXPECT_FALSE(prefs.setString(QStringLiteral("k"), QString(200, QLatin1Char('x'))));
    EXPECT_FALSE(prefs.setBytes(QStringLiteral("b"), QByteArray(200, 'x')));

    EXPECT_EQ(prefs.string(QStringLiteral("k")), QStringLiteral("old"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("b")));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(Preferences(path()).string(QStringLiteral("k")), QStringLiteral("old"));
}

} // namespace
