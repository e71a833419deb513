/*
 * Starts real child processes on one data folder to check what holds when several programs use it
 * at the same time: a second app is refused, parallel writers lose nothing, and a report sees a
 * consistent store. The children answer in lines on standard output, "held" for a lock or "ok"
 * with an id or key for a confirmed write, and a lock holder ends when its input is closed. The
 * tests compare these lines with what the store and the preferences file really hold.
 */
#include "Models/FinanceTransaction.h"
#include "Platform/InstanceLock.h"
#include "Platform/Preferences.h"
#include "Platform/RecordStore/RecordContext.h"
#include "Platform/Sqlite.h"
#include "Shared/TalliskModelContainer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// A data folder of their own that this test's child processes share.
class TwoProcessesTest : public ::testing::Test {
protected:
    // The folders are redirected in the child's environment, not in the test's own. The test
    // therefore reaches the same files through storeFile and preferencesFile, whose paths must
    // match what the children derive from these variables.
    std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), sandbox.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox.filePath(QStringLiteral("config")));
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(30000)) << program.toStdString();
        return process;
    }
    std::unique_ptr<QProcess> writer(const QStringList& arguments) { return start(QStringLiteral(TALLISK_STORE_WRITER_BINARY), arguments); }

    // Waits for the end and returns the lines the process wrote on stdout.
    static QStringList finish(QProcess& process)
    {
        // Standard error is left unread so that a caller can still check it.
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString storeFile(const QString& name) const { return sandbox.filePath(QStringLiteral("data/Tallisk/TalliskWatch/") + name + QStringLiteral(".store")); }
    QString preferencesFile() const { return sandbox.filePath(QStringLiteral("config/Tallisk/TalliskWatch/preferences.sqlite")); }

    static QString integrity(SqliteDatabase& database)
    {
        // A sound database gives the single row "ok"; otherwise the first row names a problem. The
        // reset ends the read, so the statement does not keep a lock on the file.
        auto& check = database.prepare("PRAGMA integrity_check");
        const QString result = check.step() ? check.text(0) : QStringLiteral("(nothing)");
        check.reset();
        return result;
    }

    // Each test gets a fresh fixture and so an empty folder, which is removed with it.
    QTemporaryDir sandbox;
};

TEST_F(TwoProcessesTest, TheSecondAppOnOneDataFolderIsRefusedUntilTheFirstHasGone)
{
    auto first = writer({QStringLiteral("lock")});
    // Waiting for "held" makes sure that the first process has the lock before the second one
    // tries.
    ASSERT_TRUE(first->waitForReadyRead(30000));
    ASSERT_EQ(first->readLine().trimmed(), QByteArray("held"));

    auto second = writer({QStringLiteral("lock")});
    // With its input closed at once, a second process that got the lock by mistake would end
    // instead of waiting for input until the timeout.
    second->closeWriteChannel();
    finish(*second);
    EXPECT_EQ(second->exitCode(), 3);
    EXPECT_EQ(QString::fromUtf8(second->readAllStandardError()).trimmed(), InstanceLock::refusalText());

    first->closeWriteChannel();
    finish(*first);
    EXPECT_EQ(first->exitCode(), 0);
    auto third = writer({QStringLiteral("lock")});
    third->closeWriteChannel();
    EXPECT_EQ(finish(*third), QStringList{QStringLiteral("held")}) << "the lock goes with the process that held it";

    // A holder that is killed leaves its lock file behind; the next start takes the folder over.
    auto killed = writer({QStringLiteral("lock")});
    ASSERT_TRUE(killed->waitForReadyRead(30000));
    // A killed process gets no chance to clean up, unlike the first one, which ended by itself
    // after its input was closed.
    killed->kill();
    killed->waitForFinished(30000);
    auto next = writer({QStringLiteral("lock")});
    next->closeWriteChannel();
    EXPECT_EQ(finish(*next), QStringList{QStringLiteral("held")});
    EXPECT_EQ(next->exitCode(), 0);
}

TEST_F(TwoProcessesTest, WritingOneStoreAndOnePreferencesFileAtOnceLosesNothing)
{
    constexpr int count = 150;
    // All four writers are started before the first wait, so that their writes overlap: two on one
    // store, two on one preferences file.
    auto a = writer({QStringLiteral("store"), QStringLiteral("shared"), QString::number(count), QStringLiteral("a")});
    auto b = writer({QStringLiteral("store"), QStringLiteral("shared"), QString::number(count), QStringLiteral("b")});
    auto c = writer({QStringLiteral("prefs"), QString::number(count), QStringLiteral("c")});
    auto d = writer({QStringLiteral("prefs"), QString::number(count), QStringLiteral("d")});
    QStringList saved = finish(*a) + finish(*b);
    const QStringList written = finish(*c) + finish(*d);

    // Every save and every write was confirmed: waiting for the other's lock, not failing on it.
    EXPECT_EQ(saved.filter(QStringLiteral("ok ")).size(), 2 * count) << saved.filter(QStringLiteral("fail")).join(u'\n').toStdString();
    EXPECT_EQ(written.filter(QStringLiteral("ok ")).size(), 2 * count) << written.filter(QStringLiteral("fail")).join(u'\n').toStdString();

    auto database = SqliteDatabase::open(storeFile(QStringLiteral("shared")), false);
    EXPECT_EQ(integrity(*database), QStringLiteral("ok"));
    RecordContext context(*database, TalliskModelContainer::schema());
    std::set<QString> stored;
    for (const auto& operation : context.fetch(FetchDescriptor<FinanceTransaction>{}))
        stored.insert(operation->id().toString(QUuid::WithoutBraces));
    // Dropping the three characters of "ok " leaves the id. The count below then rules out extra
    // records: 2 * 150 = 300.
    for (const QString& line : saved.filter(QStringLiteral("ok ")))
        EXPECT_TRUE(stored.count(line.mid(3))) << "saved, yet gone: " << line.toStdString();
    EXPECT_EQ(stored.size(), size_t(2 * count));

    Preferences preferences(preferencesFile());
    EXPECT_EQ(integrity(preferences.database()), QStringLiteral("ok"));
    for (const QString& line : written.filter(QStringLiteral("ok "))) {
        const QString key = line.mid(3);
        // The key carries its own expected value after the first colon: a key c:17 must hold 17.
        EXPECT_EQ(preferences.integer(key), key.section(u':', 1).toLongLong()) << key.toStdString();
    }
}

// The report reads while the app saves: every total it prints is one the store held at some moment.
TEST_F(TwoProcessesTest, TheReportReadsOneMomentOfAStoreThatIsBeingWritten)
{
    // Enough history that a read of the operations takes a while.
    auto fill = writer({QStringLiteral("balanced"), QStringLiteral("busy"), QStringLiteral("1"), QStringLiteral("20000")});
    // The history must be complete before the second writer and the reports start.
    ASSERT_EQ(finish(*fill).filter(QStringLiteral("ok ")).size(), 1);
    auto app = writer({QStringLiteral("balanced"), QStringLiteral("busy"), QStringLiteral("400"), QStringLiteral("1")});

    int reports = 0;
    bool saving = true;
    // At least three reports are made, even if the writer is done sooner.
    while (saving || reports < 3) {
        auto report = start(QStringLiteral(TALLISK_REPORT_BINARY), {QStringLiteral("--store"), storeFile(QStringLiteral("busy")), QStringLiteral("--json")});
        ASSERT_TRUE(report->waitForFinished(120000));
        const QByteArray out = report->readAllStandardOutput();
        ASSERT_EQ(report->exitCode(), 0) << report->readAllStandardError().toStdString();
        const QJsonObject document = QJsonDocument::fromJson(out).object();
        // The stored operations cancel out after each save, so a total other than 0 means that the
        // report mixed two moments. The default of -1 makes a missing field fail as well.
        EXPECT_EQ(document.value(QStringLiteral("total")).toObject().value(QStringLiteral("cents")).toInteger(-1), 0) << out.toStdString();
        ++reports;
        // A wait of 0 only asks and does not block. It also returns false for a process that has
        // already ended, so the state is checked too; otherwise the loop might not stop.
        saving = !app->waitForFinished(0) && app->state() != QProcess::NotRunning;
    }

    EXPECT_EQ(app->exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(app->readAllStandardOutput()).count(QStringLiteral("ok ")), 400);
}

} // namespace
