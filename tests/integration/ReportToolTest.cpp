#include "Models/FinanceTransaction.h"
#include "Platform/AppVersion.h"
#include "Platform/Instant.h"
#include "Platform/RecordStore/RecordContainer.h"
#include "Shared/TalliskModelContainer.h"

#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode;
    QString out;
    QString err;
};

Outcome report(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TALLISK_REPORT_BINARY), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(ReportTool, HelpAndVersionGoToStandardOutputAndSucceed)
{
    const Outcome help = report({QStringLiteral("--help")});
    const Outcome version = report({QStringLiteral("--version")});
    const Outcome wrong = report({QStringLiteral("--stor")});

    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Использование: tallisk-report --store"))) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("tallisk-report ") + AppVersion::text() + u'\n');
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.out.isEmpty());
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("Использование:")));
}

TEST(ReportTool, ReportsAStoreInRussianAndRefusesAnUnknownCurrency)
{
    const QString name = QStringLiteral("report-tool");
    {
        auto store = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{name, false, true});
        const Instant now = Clock::now();
        store->mainContext().insert(std::make_shared<FinanceTransaction>(
            QUuid::createUuid(), 250.5, now, QString(), QStringLiteral("Еда"), QStringLiteral("fork.knife"), QString(),
            QStringLiteral("orange"), false, TransactionKind::expense, std::nullopt, QStringLiteral("RUB"), now));
        store->mainContext().save();
    }
    const QString file = RecordContainer::filePathFor(name);

    const Outcome shown = report({QStringLiteral("--store"), file});
    const Outcome unknown = report({QStringLiteral("--store"), file, QStringLiteral("--currency"), QStringLiteral("XQZ")});
    const Outcome missing = report({QStringLiteral("--store"), file + QStringLiteral(".gone")});

    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_TRUE(shown.out.startsWith(QStringLiteral("Общий баланс: -250,50\u00a0₽\n"))) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(QStringLiteral("Этот месяц: доходы 0\u00a0₽, расходы 250,50\u00a0₽"))) << shown.out.toStdString();
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("неизвестный код валюты «XQZ»"))) << unknown.err.toStdString();
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("нет файла хранилища"))) << missing.err.toStdString();
}
