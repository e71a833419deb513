#include "Platform/Sqlite.h"
#include "tests/ui/AppWindowFixture.h"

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

} // namespace
