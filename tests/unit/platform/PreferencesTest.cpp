/*
 * Checks the typed key-value store against a real file in a temporary directory. The tests write
 * through one Preferences object and read through the same one or through a second one on the same
 * path, which shows what reached the file. They also cover the change signal and a path that
 * cannot be opened.
 */
#include "Platform/Preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each gets its own directory and starts without
// a file.
class PreferencesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("prefs.sqlite")); }
};

TEST_F(PreferencesTest, KeepsEachTypedValueAcrossReopening)
{
    // The key carries a scheme, slashes, a port and dots, which must come back unchanged from
    // keys() too.
    const QString textKey = QStringLiteral("tallisk.server.cursor.https://host/a:8443.user");
    // The explicit length is needed because the data starts with a zero byte, where a plain C
    // string would end.
    const QByteArray bytes("\x00\x01\xff", 3);
    {
        Preferences prefs(path());
        ASSERT_TRUE(prefs.setString(textKey, QStringLiteral("значение")));
        ASSERT_TRUE(prefs.setInteger(QStringLiteral("i"), -(qint64(1) << 60)));
        ASSERT_TRUE(prefs.setInstant(QStringLiteral("t"), Instants::fromMicros(1234567890123456)));
        ASSERT_TRUE(prefs.setBytes(QStringLiteral("b"), bytes));
        // An empty value is still a value: it must read back as present and empty, not as absent.
        ASSERT_TRUE(prefs.setBytes(QStringLiteral("empty"), QByteArray()));
    }

    Preferences reopened(path());

    EXPECT_EQ(reopened.string(textKey), QStringLiteral("значение"));
    EXPECT_EQ(reopened.integer(QStringLiteral("i")), -(qint64(1) << 60));
    EXPECT_EQ(reopened.instant(QStringLiteral("t")), Instants::fromMicros(1234567890123456));
    EXPECT_EQ(reopened.bytes(QStringLiteral("b")), bytes);
    ASSERT_TRUE(reopened.bytes(QStringLiteral("empty")).has_value());
    EXPECT_TRUE(reopened.bytes(QStringLiteral("empty"))->isEmpty());
    QStringList keys = reopened.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("b"), QStringLiteral("empty"), QStringLiteral("i"), QStringLiteral("t"), textKey}));
}

// A getter answers only for the type that was stored and does not convert, so text is absent to
// the other three.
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
    // Removing a key that was not set emits nothing, hence two signals for three calls.
    prefs.remove(QStringLiteral("never-set"));

    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("appTheme"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("appTheme"));
}

TEST_F(PreferencesTest, AnUnopenableFileFallsBackToMemory)
{
    // A directory under the file's name makes it impossible to open a database there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("prefs.sqlite")));

    Preferences prefs(path());

    EXPECT_TRUE(prefs.setString(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(prefs.string(QStringLiteral("k")), QStringLiteral("v"));
}

} // namespace
