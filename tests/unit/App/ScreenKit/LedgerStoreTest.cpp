#include "App/ScreenKit/LedgerStore.h"
#include "Platform/Preferences.h"
#include "Shared/TalliskModelContainer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProblemCase {
    bool recoveryStore;
    bool preferencesWritable;
    const char* line;
};

void PrintTo(const ProblemCase& c, std::ostream* out) { *out << (c.line[0] ? c.line : "(no line)"); }

class LedgerStoreProblem : public ::testing::TestWithParam<ProblemCase> {};

// One line says what of this run will not be kept: the records, the settings, or both.
TEST_P(LedgerStoreProblem, TheStoreLineCoversTheRecordsAndTheSettings)
{
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    Preferences preferences(GetParam().preferencesWritable ? QString() : blocker.fileName() + QStringLiteral("/preferences.sqlite"));
    StoreConfiguration configuration{std::nullopt, true, true};
    if (GetParam().recoveryStore)
        configuration.name = QStringLiteral("TalliskRecovery");
    LedgerStore store(QString(), RecordContainer::open(TalliskModelContainer::schema(), configuration), &preferences);

    EXPECT_EQ(preferences.isWritable(), GetParam().preferencesWritable);
    EXPECT_EQ(store.problem(), QString::fromUtf8(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LedgerStoreProblem,
    ::testing::Values(ProblemCase{false, true, ""},
                      ProblemCase{true, true, "Хранилище не открылось: записи этого запуска не сохранятся"},
                      ProblemCase{false, false, "Файл настроек не открылся: настройки этого запуска не сохранятся"},
                      ProblemCase{true, false, "Хранилище не открылось: записи и настройки этого запуска не сохранятся"}));

} // namespace
