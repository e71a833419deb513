#include "Platform/Sqlite.h"
#include "tests/ui/AppWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using StoreProblemUi = AppWindowTest;

TEST_F(StoreProblemUi, WhileSavingFailsTheHomeScreenSaysSoUntilASaveSucceeds)
{
    show();
    EXPECT_FALSE(visibleItem(QStringLiteral("storeProblem")));
    LedgerStore* store = app->store();
    SqliteDatabase& db = store->container()->database();
    db.exec(("PRAGMA max_page_count = " + std::to_string(db.prepare("PRAGMA page_count").scalar())).c_str());

    for (int i = 0; i < 30; ++i) {
        auto t = std::make_shared<FinanceTransaction>();
        t->setAmount(10);
        t->setNote(QString(300, QLatin1Char('x')));
        store->context().insert(t);
    }

    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("storeProblem")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("storeProblem")), QStringLiteral("Не удалось сохранить изменения: нет места на диске"));

    db.exec("PRAGMA max_page_count = 1073741823");

    EXPECT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("storeProblem")) == nullptr; }, 6000));
    EXPECT_FALSE(store->context().hasChanges());
}

// What keeps the app from writing into its data and settings folders.
enum class FolderFault {
    // The folders do not exist and cannot be made: a file stands where a parent folder should be.
    cannotBeCreated,
    // The folders hold a store and preferences from an earlier run and refuse writes.
    readOnly,
};

std::string faultName(const ::testing::TestParamInfo<FolderFault>& info)
{
    return info.param == FolderFault::cannotBeCreated ? "CannotBeCreated" : "ReadOnly";
}

// Sets or clears the immutable flag of a folder: what stops even the superuser from adding files.
bool setImmutable(const QString& path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// The app started as main() starts it, on the real store and preferences files, in folders it
// cannot write: the store falls back to memory, the preferences to values for this run only.
class DataFolderUi : public AppWindowTest, public ::testing::WithParamInterface<FolderFault> {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        ASSERT_TRUE(m_root.isValid());
        m_savedData = qgetenv("XDG_DATA_HOME");
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        if (GetParam() == FolderFault::cannotBeCreated) {
            QFile blocker(m_root.filePath(QStringLiteral("blocker")));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            pointFoldersInto(blocker.fileName());
        } else {
            pointFoldersInto(m_root.path());
            seedEarlierRun();
            if (HasFatalFailure())
                return;
            makeFoldersReadOnly();
            if (HasFatalFailure() || IsSkipped())
                return;
        }
        TalliskModelContainer::setOpenerForTesting(nullptr);
        preferences = std::make_unique<Preferences>(preferencesPath());
        Preferences::setStandardForTesting(preferences.get());
        app.reset();
        account = std::make_unique<ServerAccountStore>(*preferences, std::make_shared<KeychainInMemory>());
        app = std::make_unique<TalliskWatchApp>(*preferences, *account);
    }

    void TearDown() override
    {
        AppWindowTest::TearDown();
        Preferences::setStandardForTesting(nullptr);
        preferences.reset();
        for (const QString& folder : m_lockedFolders) {
            if (m_immutable)
                setImmutable(folder, false);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("XDG_DATA_HOME", m_savedData);
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }

    void pointFoldersInto(const QString& root)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    }

    // Where Preferences::standard() keeps them.
    static QString preferencesPath()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.sqlite");
    }

    // An earlier run that could write: one operation in the personal store, a server address saved.
    void seedEarlierRun()
    {
        ASSERT_TRUE(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
        {
            Preferences earlier(preferencesPath());
            ASSERT_TRUE(earlier.setString(ServerAccountStore::serverKey, QStringLiteral("https://old.example.com")));
        }
        auto container = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{});
        addTransaction(container->mainContext(), 100, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now());
        container->mainContext().save();
        storeFile = container->filePath();
        container.reset();
        QFile file(storeFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        storeBytes = file.readAll();
    }

    // Without write permission for an ordinary user; the superuser, whom permissions do not stop,
    // gets immutable folders, and where the file system or the process cannot make them the case
    // cannot be set up here.
    void makeFoldersReadOnly()
    {
        m_lockedFolders = {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                           QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)};
        m_immutable = ::geteuid() == 0;
        for (const QString& folder : m_lockedFolders) {
            if (m_immutable) {
                if (!setImmutable(folder, true))
                    GTEST_SKIP() << "As the superuser, a read-only folder needs the immutable flag, which is refused here";
            } else {
                ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            }
        }
        QFile probe(m_lockedFolders.constFirst() + QStringLiteral("/probe"));
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the data folder still takes new files";
    }

    std::unique_ptr<Preferences> preferences;
    QString storeFile;
    QByteArray storeBytes;

private:
    QTemporaryDir m_root;
    QByteArray m_savedData;
    QByteArray m_savedConfig;
    QStringList m_lockedFolders;
    bool m_immutable = false;
};

INSTANTIATE_TEST_SUITE_P(Folders, DataFolderUi, ::testing::Values(FolderFault::cannotBeCreated, FolderFault::readOnly), faultName);

TEST_P(DataFolderUi, TheAppStartsSaysOnceThatNothingIsKeptAndSavesNothingAsSaved)
{
    const QString problem = QStringLiteral("Хранилище не открылось: записи и настройки этого запуска не сохранятся");
    QmlWarnings warnings;

    show();
    const int linesAtStart = countVisible(QStringLiteral("storeProblem"));
    const QString atStart = text(QStringLiteral("storeProblem"));
    addTransaction(personalStore(), 250, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now());
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("-250\u00a0₽"); }));
    const QString afterAdding = text(QStringLiteral("storeProblem"));

    tap(QStringLiteral("entrySettings"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("serverEntry")) != nullptr; }));
    tap(QStringLiteral("serverEntry"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("ServerAccountView")) != nullptr; }));
    waitForStacks();
    tap(QStringLiteral("serverField"));
    for (const QChar c : QStringLiteral("https://new.example.com"))
        QTest::keyClick(window, c.toLatin1());
    tap(QStringLiteral("saveServerButton"));

    EXPECT_EQ(linesAtStart, 1);
    EXPECT_EQ(atStart, problem);
    EXPECT_EQ(afterAdding, problem);
    EXPECT_FALSE(preferences->isWritable());
    EXPECT_EQ(text(QStringLiteral("serverError")), QStringLiteral("Адрес не сохранён: не удалось записать настройки."));
    EXPECT_FALSE(visibleItem(QStringLiteral("serverMessage")));
    EXPECT_EQ(text(QStringLiteral("serverField")), QStringLiteral("https://new.example.com"));
    EXPECT_EQ(preferences->string(ServerAccountStore::serverKey), std::nullopt);
    if (GetParam() == FolderFault::readOnly) {
        QFile file(storeFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), storeBytes);
    }
    // The store's and the keychain's own log lines are expected; the screens must not warn.
    const QStringList screenWarnings = warnings.all().filter(QStringLiteral(".qml"));
    EXPECT_TRUE(screenWarnings.isEmpty()) << screenWarnings.join(u'\n').toStdString();
}

} // namespace
