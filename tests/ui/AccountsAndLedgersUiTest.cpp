/*
 * Drives the real window by taps and keys and reads back what its items show, once for each watch
 * shape. The tests sign in and fill the personal store before show(), so the home screen opens on
 * that state. One test checks the totals and balance rows of the accounts screen; the other joins
 * a shared ledger on a fake server and returns, telling the two stores apart by their balances and
 * by the store pointer. Screens update through the event loop, hence the waits before most checks.
 */
#include "Models/FinanceAccount.h"
#include "Platform/Http/HttpClient.h"
#include "Shared/LedgerSelection.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/ui/AppWindowFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

// The accounts and the shared budgets screens on the real QML, on both faces; the shared budgets
// against a server on loopback.
namespace {

class AccountsAndLedgersUi : public AppWindowTest, public ::testing::WithParamInterface<WatchShape> {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // The accounts test compares exact colours, which hold for the light theme.
        Preferences::standard().setString(AppThemes::preferenceKey, QStringLiteral("light"));
    }
    void TearDown() override
    {
        AppWindowTest::TearDown();
        // Connections kept from this test's server must not be carried into the next test.
        HttpClient::clearConnectionCache();
    }

    // Signed in to `server` offering accounts and shared ledgers, as the app starts then.
    void signIn(const QString& server) { restartSignedIn(server, ServerCapabilities{2, true}); }

    // Accounts are always in rubles; the sort order decides the row, and an archived account keeps
    // its row with a note in the title.
    void addAccount(const QString& id, const QString& name, std::int64_t sortOrder, bool archived)
    {
        auto record = std::make_shared<FinanceAccount>(id, Clock::now());
        record->setName(name);
        record->setCurrency(QStringLiteral("RUB"));
        record->setSortOrder(sortOrder);
        record->setIsArchived(archived);
        personalStore().insert(record);
    }

    // Without an account the operation falls into a "Без счёта" row; without a currency it counts
    // in rubles in the sums expected below.
    void addOperation(double amount, TransactionKind kind, std::optional<QString> accountID, std::optional<QString> currency)
    {
        personalStore().insert(std::make_shared<FinanceTransaction>(
            QUuid::createUuid(), amount, Clock::now(), QString(), QStringLiteral("Продукты"), QStringLiteral("cart.fill"), QString(),
            QStringLiteral("auto"), false, kind, std::move(accountID), std::move(currency), Clock::now()));
    }

    // Hidden items are skipped, so the list holds what the user can read, in the order items()
    // gives.
    QStringList texts(const QString& name) const
    {
        QStringList list;
        for (QQuickItem* item : items(name))
            if (item->isVisible())
                list << item->property("text").toString();
        return list;
    }

    // The checkmarks of the ledger rows, in row order.
    QList<bool> checkmarks() const
    {
        // Unlike texts(), a hidden mark is kept as false, so that the position in the list stays
        // the row number. A mark may be hidden by its opacity as well, hence both conditions.
        QList<bool> marks;
        for (QQuickItem* check : items(QStringLiteral("ledgerCheck")))
            marks << (check->isVisible() && check->opacity() > 0);
        return marks;
    }

    // Opens a screen directly by its QML file, without the entry on the home screen. Functions
    // written in QML take QVariant arguments, so the URL and the empty property map are wrapped.
    void pushScreen(const char* file)
    {
        QMetaObject::invokeMethod(find(QStringLiteral("navigation")), "push",
                                  Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/TalliskWatch/Screens/") + QString::fromLatin1(file))),
                                  Q_ARG(QVariant, QVariantMap()));
        waitForStacks();
    }
};

// The shape's name becomes the suffix of the test name, so a failure tells which face it was on.
INSTANTIATE_TEST_SUITE_P(Faces, AccountsAndLedgersUi, ::testing::Values(kRectangular, kRound),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(AccountsAndLedgersUi, TheAccountsScreenShowsTheTotalEveryAccountAndTheOperationsWithoutOne)
{
    // A server on this machine that is not there: the entry shows and the home screen's sync fails at once.
    signIn(QStringLiteral("http://127.0.0.1:9"));
    addAccount(QStringLiteral("card"), QStringLiteral("Карта"), 0, false);
    addAccount(QStringLiteral("cash"), QStringLiteral("Наличные"), 1, true);
    // These three make the expected sums: the card stands at -300, and the operations without an
    // account at +1000 rubles and -20 euros. The archived account has none and stays at 0.
    addOperation(300, TransactionKind::expense, QStringLiteral("card"), std::nullopt);
    addOperation(1000, TransactionKind::income, std::nullopt, std::nullopt);
    addOperation(20, TransactionKind::expense, std::nullopt, QStringLiteral("EUR"));
    show(GetParam());

    tap(QStringLiteral("entryAccounts"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("WatchAccountsView")) != nullptr; }));
    waitForStacks();

    EXPECT_EQ(text(QStringLiteral("navigationTitle")), QStringLiteral("Счета"));
    EXPECT_EQ(text(QStringLiteral("totalHeader")), QStringLiteral("Всего, RUB"));
    // 1000 - 300 = 700: the 20 euros have no rate to rubles, so they are left out and the warning
    // names the missing pair.
    EXPECT_EQ(text(QStringLiteral("totalText")), QStringLiteral("700\u00a0₽"));
    ASSERT_TRUE(visibleItem(QStringLiteral("missingRateWarning")));
    EXPECT_EQ(visibleItem(QStringLiteral("missingRateWarning"))->property("text").toString(), QStringLiteral("нет курса EUR→RUB"));
    EXPECT_FALSE(visibleItem(QStringLiteral("noAccountsText")));
    // The accounts come first in their sort order, then one row per currency for operations
    // without an account, euros before rubles.
    EXPECT_EQ(texts(QStringLiteral("balanceTitle")), (QStringList{QStringLiteral("Карта"), QStringLiteral("Наличные (архив)"),
                                                                 QStringLiteral("Без счёта"), QStringLiteral("Без счёта")}));
    EXPECT_EQ(texts(QStringLiteral("balanceAmount")), (QStringList{QStringLiteral("-300\u00a0₽"), QStringLiteral("0\u00a0₽"),
                                                                  QStringLiteral("-20\u00a0€"), QStringLiteral("1\u00a0000\u00a0₽")}));
    const auto amounts = items(QStringLiteral("balanceAmount"));
    // Stops the test here if a row is missing, as the indexes below would otherwise run past the
    // end.
    ASSERT_EQ(amounts.size(), 4);
    // Light mode: the expense colour below zero, the secondary one for zero.
    EXPECT_EQ(amounts[0]->property("color").value<QColor>(), QColor(QStringLiteral("#b52c00")));
    EXPECT_EQ(amounts[1]->property("color").value<QColor>(), QColor(QStringLiteral("#5a5a5e")));
    // Not all rows need fit on the face at once, so each is scrolled into view before it is
    // measured.
    for (QQuickItem* row : items(QStringLiteral("balanceRow"))) {
        scrollTo(row);
        EXPECT_TRUE(wholeOnScreen(row)) << "a balance row runs off the face";
    }

    // A row does nothing on a tap; a new operation shows at once.
    tap(items(QStringLiteral("balanceRow")).constFirst());
    // Still the home screen and this one: the tap pushed nothing.
    EXPECT_EQ(depth(), 2);
    addOperation(50, TransactionKind::expense, QStringLiteral("card"), std::nullopt);
    // The card goes from -300 to -350, and the total from 700 to 1000 - 350 = 650. The screen
    // follows the insert without being opened again.
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("totalText")) == QStringLiteral("650\u00a0₽"); }))
        << text(QStringLiteral("totalText")).toStdString();
    EXPECT_EQ(texts(QStringLiteral("balanceAmount")).constFirst(), QStringLiteral("-350\u00a0₽"));
}

TEST_P(AccountsAndLedgersUi, JoiningBySwitchesToTheLedgersStoreAndThePersonalRowSwitchesBack)
{
    FakeTalliskServer http;
    FakeSyncServer server{http};
    // Shared by both handlers: the list names the second ledger only once a join request has come
    // in, as a server would.
    bool joined = false;
    http.setHandler(QStringLiteral("/v1/ledgers"), [&](const RecordedRequest&) {
        return FakeResponse::json(200, joined ? R"({"ledgers":[{"id":"L1","name":"Семья","role":"owner"},{"id":"L2","name":"Поход","role":"member"}]})"
                                              : R"({"ledgers":[{"id":"L1","name":"Семья","role":"owner"}]})");
    });
    http.setHandler(QStringLiteral("/v1/ledgers/join"), [&](const RecordedRequest&) {
        joined = true;
        return FakeResponse::json(200, R"({"id":"L2","name":"Поход","role":"member"})");
    });
    signIn(http.address());
    // Marks the personal store: a balance of 99 means that store is on screen, and 0 the joined
    // one.
    addOperation(99, TransactionKind::income, std::nullopt, std::nullopt);
    // Kept to compare identity: another store after the join, this same one after the way back.
    LedgerStore* personal = app->store();
    show(GetParam());
    // The home screen syncs as it opens; the list loads only once the client is free.
    ASSERT_TRUE(waitFor([&] { return !account->isBusy(); }, 5000));

    pushScreen("WatchLedgersView.qml");
    // The personal row is the app's own and not in the server's answer, so one ledger from the
    // server makes two rows, and after the join two make three.
    ASSERT_TRUE(waitFor([&] { return texts(QStringLiteral("ledgerTitle")).size() == 2; }, 5000));
    EXPECT_EQ(text(QStringLiteral("navigationTitle")), QStringLiteral("Бюджет"));
    EXPECT_EQ(texts(QStringLiteral("ledgerTitle")), (QStringList{QStringLiteral("Личный"), QStringLiteral("Семья")}));
    EXPECT_EQ(checkmarks(), (QList<bool>{true, false}));
    // With no code typed there is nothing to send.
    EXPECT_FALSE(visibleItem(QStringLiteral("joinButton"))->isEnabled());

    // The tap gives the field the focus; the key events go to the window, which passes them to the
    // focused item.
    tap(QStringLiteral("codeField"));
    // The spaces around the code are deliberate: the request checked below must carry it without
    // them.
    for (const char key : std::string(" K7-QP "))
        QTest::keyClick(window, key);
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("joinButton"))->isEnabled(); }));
    tap(QStringLiteral("joinButton"));

    // The whole app starts afresh on the joined ledger's store.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("navigationTitle")) == QStringLiteral("Поход"); }, 5000))
        << text(QStringLiteral("navigationTitle")).toStdString();
    // The new start leaves only the home screen, without the ledgers screen that was pushed.
    EXPECT_EQ(depth(), 1);
    // The 99 stayed behind in the personal store.
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("0\u00a0₽"); }));
    EXPECT_NE(app->store(), personal);
    EXPECT_EQ(account->ledgerID(), QStringLiteral("L2"));
    const auto sent = http.requestsTo(QStringLiteral("/v1/ledgers/join"));
    // One tap must send one join; the check also guards the access to the first request.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().value(QStringLiteral("code")).toString(), QStringLiteral("K7-QP"));

    // The new home screen syncs too, so the list needs the same wait as before.
    ASSERT_TRUE(waitFor([&] { return !account->isBusy(); }, 5000));
    pushScreen("WatchLedgersView.qml");
    ASSERT_TRUE(waitFor([&] { return texts(QStringLiteral("ledgerTitle")).size() == 3; }, 5000));
    // The mark has moved to the third row, the ledger just joined.
    EXPECT_EQ(checkmarks(), (QList<bool>{false, false, true}));

    // Row numbers start at 0, and row 0 is the personal budget.
    tap(QStringLiteral("ledgerChoice0"));

    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("navigationTitle")) == QStringLiteral("Баланс"); }, 5000));
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("99\u00a0₽"); }));
    EXPECT_EQ(app->store(), personal);
    // An empty ledger ID stands for the personal budget.
    EXPECT_EQ(account->ledgerID(), QString());
    // The fresh home screen's sync ends before the server goes.
    EXPECT_TRUE(waitFor([&] { return !account->isBusy(); }, 5000));
}

} // namespace
