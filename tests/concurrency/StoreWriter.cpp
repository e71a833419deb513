// A second process on the same data folder, for the tests that need two real processes. The
// caller points the per-user folders (XDG_*) at its sandbox; this program reports on stdout, one
// line each, what it confirmed.
//
//   tallisk-store-writer lock                   claims the data folder: "held", then waits for the end
//                                               of its input; refused, the app's text on stderr, exit 3
//   tallisk-store-writer store NAME COUNT TAG   COUNT operations into store NAME, one save each:
//                                               "ok <id>" once saved, "fail <error>" when not
//   tallisk-store-writer prefs COUNT TAG        COUNT preferences "concurrency/TAG:<n>" = n: "ok <key>"
//   tallisk-store-writer balanced NAME COUNT BATCH
//                                               COUNT saves into store NAME, each of BATCH expenses of 100
//                                               and as many transfers that add 100 back: the total stays 0

#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Platform/InstanceLock.h"
#include "Platform/Preferences.h"
#include "Platform/RecordStore/RecordContainer.h"
#include "Shared/TalliskModelContainer.h"

#include <QCoreApplication>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

std::shared_ptr<FinanceTransaction> expense(double amount, const QString& note)
{
    const QUuid id = QUuid::createUuid();
    const Instant now = Clock::now();
    auto t = std::make_shared<FinanceTransaction>(id, amount, now, note, QStringLiteral("Продукты"), QStringLiteral("cart.fill"), QString(),
                                                  QStringLiteral("auto"), false, TransactionKind::expense, std::nullopt, std::nullopt, now);
    t->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
    return t;
}

int writeStore(const QString& name, int count, const QString& tag, int batch)
{
    const bool balanced = batch > 0;
    auto container = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{name, false, true});
    RecordContext& context = container->mainContext();
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<FinanceTransaction> operation;
        for (int j = 0; j < std::max(batch, 1); ++j) {
            operation = expense(balanced ? 100 : i + 1, tag + QLatin1Char('-') + QString::number(i));
            context.insert(operation);
            if (!balanced)
                continue;
            auto transfer = std::make_shared<FinanceTransfer>(QUuid::createUuid().toString(QUuid::WithoutBraces), Clock::now());
            transfer->setFromAccountID(QStringLiteral("from"));
            transfer->setToAccountID(QStringLiteral("to"));
            transfer->setAmount(100);
            transfer->setToAmount(200);
            transfer->setDate(Clock::now());
            context.insert(transfer);
        }
        try {
            context.save();
            say(QStringLiteral("ok ") + operation->id().toString(QUuid::WithoutBraces));
        } catch (const std::exception& error) {
            say(QStringLiteral("fail ") + QString::fromUtf8(error.what()));
        }
    }
    return 0;
}

int writePreferences(int count, const QString& tag)
{
    Preferences& preferences = Preferences::standard();
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("concurrency/%1:%2").arg(tag).arg(i);
        say((preferences.setInteger(key, i) ? QStringLiteral("ok ") : QStringLiteral("fail ")) + key);
    }
    return 0;
}

int holdLock()
{
    InstanceLock lock(RecordContainer::directory());
    if (!lock.isHeld()) {
        std::fputs((InstanceLock::refusalText() + u'\n').toUtf8().constData(), stderr);
        return 3;
    }
    say(QStringLiteral("held"));
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tallisk"));
    QCoreApplication::setApplicationName(QStringLiteral("TalliskWatch"));
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    try {
        if (mode == QLatin1String("lock"))
            return holdLock();
        if (mode == QLatin1String("store") && arguments.size() == 5)
            return writeStore(arguments[2], arguments[3].toInt(), arguments[4], 0);
        if (mode == QLatin1String("balanced") && arguments.size() == 5)
            return writeStore(arguments[2], arguments[3].toInt(), QStringLiteral("balanced"), std::max(arguments[4].toInt(), 1));
        if (mode == QLatin1String("prefs") && arguments.size() == 4)
            return writePreferences(arguments[2].toInt(), arguments[3]);
    } catch (const std::exception& error) {
        std::fputs((QString::fromUtf8(error.what()) + u'\n').toUtf8().constData(), stderr);
        return 1;
    }
    std::fputs("usage: tallisk-store-writer lock | store NAME COUNT TAG | prefs COUNT TAG | balanced NAME COUNT BATCH\n", stderr);
    return 2;
}
