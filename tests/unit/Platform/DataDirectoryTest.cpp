/*
 * These tests check that the environment variable named by DataDirectory::kVariable moves both the
 * record stores and the preferences file into one folder. They set the variable, then ask
 * RecordContainer and Preferences for their paths, and the fixture unsets it afterwards. The
 * variable belongs to the whole process, so it has to be set before the paths are asked for.
 */
#include "Platform/DataDirectory.h"
#include "Platform/Preferences.h"
#include "Platform/RecordStore/RecordContainer.h"
#include "Shared/TalliskModelContainer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets TALLISK_DATA_DIR for one test and restores the unset state after it.
class ChosenDataDirectory : public ::testing::Test {
protected:
    void TearDown() override { qunsetenv(DataDirectory::kVariable); }
};

} // namespace

TEST_F(ChosenDataDirectory, HoldsTheStoresAndThePreferences)
{
    // Declared before the store and the preferences, so it is destroyed, and the folder removed,
    // after both of them.
    QTemporaryDir folder;
    // Nothing here creates watch-a, so opening the store or the preferences has to do it.
    qputenv(DataDirectory::kVariable, (folder.path() + QStringLiteral("/watch-a")).toUtf8());
    const QString chosen = folder.path() + QStringLiteral("/watch-a");

    auto store = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{QStringLiteral("personal"), false, true});
    Preferences preferences(Preferences::standardFile());
    preferences.setString(QStringLiteral("appTheme"), QStringLiteral("dark"));

    EXPECT_EQ(RecordContainer::directory(), chosen);
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral("/personal.store")));
    EXPECT_EQ(Preferences::standardFile(), chosen + QStringLiteral("/preferences.sqlite"));
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral("/preferences.sqlite")));
}

TEST_F(ChosenDataDirectory, IsMadeAbsoluteAndUnsetMeansTheStandardFolders)
{
    const QString here = QDir::currentPath();
    const QString standardData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString standardConfig = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);

    qputenv(DataDirectory::kVariable, "relative/dir/");
    const QString relative = DataDirectory::chosen();
    // Set but empty has to act like unset, not like the current folder.
    qputenv(DataDirectory::kVariable, "");
    const QString empty = DataDirectory::chosen();
    const QString emptyStores = RecordContainer::directory();
    // Unset before the checks, so the last two read the standard folders with no variable present.
    qunsetenv(DataDirectory::kVariable);

    EXPECT_EQ(relative, here + QStringLiteral("/relative/dir"));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(emptyStores, standardData);
    EXPECT_EQ(RecordContainer::directory(), standardData);
    EXPECT_EQ(Preferences::standardFile(), standardConfig + QStringLiteral("/preferences.sqlite"));
}
