#include "tests/ui/LoopbackWindowFixture.h"

using namespace std::chrono_literals;

// The home screen's sync line and the "not sent" marks on the real QML, on both faces, against a
// sync server on loopback.
namespace {

class SyncStatusUi : public LoopbackWindowTest {
protected:
    // The operation named on the home screen's row that carries the visible mark.
    QString nameBesideMark() const
    {
        for (QQuickItem* row : items(QStringLiteral("recentRow"))) {
            bool marked = false;
            QString name;
            for (QQuickItem* child : row->childItems()) {
                if (child->objectName() == QLatin1String("unsentMark"))
                    marked = child->isVisible();
                for (QQuickItem* line : child->childItems())
                    if (line->objectName() == QLatin1String("recentName"))
                        name = line->property("text").toString();
            }
            if (marked)
                return name;
        }
        return {};
    }

};

TEST_P(SyncStatusUi, MarksAnOperationUntilItIsSentAndOpensTheServerScreen)
{
    startSignedIn();
    addTransaction(personalStore(), 250, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now() - 1h);
    show(GetParam());

    // Shown, the home screen syncs at once.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("syncStatusText")) == QStringLiteral("Синхронизировано · сейчас"); }))
        << text(QStringLiteral("syncStatusText")).toStdString();
    EXPECT_EQ(countVisible(QStringLiteral("unsentMark")), 0);
    expectReachable({"syncStatusLine", "syncStatusText"});

    Clock::setNowForTesting(Clock::now() + 2s);
    addTransaction(personalStore(), 90, TransactionKind::expense, QStringLiteral("Кофе"), Clock::now());

    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("syncStatusText")) == QStringLiteral("Не отправлено: 1"); }))
        << text(QStringLiteral("syncStatusText")).toStdString();
    ASSERT_EQ(countVisible(QStringLiteral("unsentMark")), 1);
    EXPECT_EQ(nameBesideMark(), QStringLiteral("Кофе"));

    tap(QStringLiteral("syncStatusLine"));

    EXPECT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("ServerAccountView")) != nullptr; }));
    EXPECT_EQ(depth(), 2);
}

TEST_P(SyncStatusUi, TheOperationsListMarksWhatIsNotSent)
{
    startSignedIn();
    addTransaction(personalStore(), 250, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now() - 1h);
    // A failing server: nothing reaches it.
    server.intercept = [](const SyncRequest&) -> std::optional<FakeResponse> { return FakeResponse::json(500, "{}"); };
    show(GetParam());

    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("syncStatusText")) == QStringLiteral("Ошибка сервера: HTTP 500"); }))
        << text(QStringLiteral("syncStatusText")).toStdString();
    expectReachable({"syncStatusLine", "syncStatusText"});
    tap(QStringLiteral("entryTransactions"));
    ASSERT_TRUE(waitFor([&] { return countVisible(QStringLiteral("transactionRow")) == 1; }));

    EXPECT_TRUE(waitFor([&] { return countVisible(QStringLiteral("unsentMark")) == 1; }));
}

// The longest error the line says in short takes two lines and stays inside the face: under the title
// where the rectangular screen opens, under the balance card on the round one, where the circle is
// wider than under the title.
TEST_P(SyncStatusUi, ALongErrorStaysOnTheFace)
{
    startSignedIn();
    show(GetParam());
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("syncStatusText")).startsWith(QStringLiteral("Синхронизировано")); }));

    account->setLastSyncError(QStringLiteral("Сервер не поддерживает общие бюджеты. Выберите личное пространство."));

    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("syncStatusText")) == QStringLiteral("Сервер не поддерживает общие бюджеты"); }))
        << text(QStringLiteral("syncStatusText")).toStdString();
    settle();
    QQuickItem* line = visibleItem(QStringLiteral("syncStatusText"));
    ASSERT_NE(line, nullptr);
    if (GetParam().round)
        scrollTo(line);
    EXPECT_TRUE(wholeOnScreen(line));
}

TEST_P(SyncStatusUi, NothingIsShownSignedOut)
{
    addTransaction(personalStore(), 250, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now());
    show(GetParam());
    ASSERT_EQ(countVisible(QStringLiteral("recentRow")), 1);

    EXPECT_FALSE(visibleItem(QStringLiteral("syncStatusLine")));
    EXPECT_EQ(countVisible(QStringLiteral("unsentMark")), 0);
}

INSTANTIATE_TEST_SUITE_P(Faces, SyncStatusUi, ::testing::ValuesIn(kShapes), [](const auto& info) { return std::string(info.param.name); });

} // namespace
