/*
 * Checks LedgersModel against a fake HTTP server: loading the list of shared ledgers, joining one
 * by code, and choosing one or going back to the personal row. A test queues answers per path,
 * creates a client with account(), opens the model on it and then acts through setActive(),
 * joinNow() or choose(). The client is shared state: while it is busy the model holds back its own
 * load, and joins and choices are refused. Several tests therefore delay an answer to keep the
 * client busy while they act, and count the requests afterwards.
 */
#include "App/Accounts/LedgersModel.h"
#include "Platform/Http/HttpClient.h"
#include "Shared/LedgerSelection.h"
#include "tests/support/FakeTalliskServer.h"
#include "tests/support/SyncTestSupport.h"
#include "tests/unit/App/AppTestSupport.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The second ledger has no role, so loading this list also shows that the field may be absent.
const QByteArray kTwoLedgers = R"({"ledgers":[{"id":"L1","name":"Семья","role":"owner"},{"id":"L2","name":"Дача"}]})";

// Takes the answer by value and returns it with a delay, so a call can be wrapped right inside
// enqueue(). The delay is the time a test has to act while the request is still under way.
FakeResponse delayed(FakeResponse response, std::chrono::milliseconds delay)
{
    response.delay = delay;
    return response;
}

class LedgersModelTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Points the client at the fake server; this has to be in the preferences before a test
        // creates its client with account().
        Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
    }
    void TearDown() override
    {
        // The server is a member and dies with the fixture, after TearDown(). Connections kept in
        // the cache would otherwise outlive it and be there for the next test.
        HttpClient::clearConnectionCache();
        ScreenTest::TearDown();
    }

    // May be called more than once in a test. The models then share the client and the
    // environment, and the tester watches the newest one, because the member is replaced.
    std::unique_ptr<LedgersModel> open(ServerAccountStore& client)
    {
        auto model = std::make_unique<LedgersModel>();
        tester = std::make_unique<QAbstractItemModelTester>(model->choiceModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Follows the order of a QML engine: classBegin(), then the properties, then
        // componentComplete().
        model->classBegin();
        environment.setStore(store.get());
        environment.setAccount(&client);
        model->setEnvironment(&environment);
        model->componentComplete();
        return model;
    }

    // The screen appears and its list has been asked for and answered.
    void appear(LedgersModel& model, ServerAccountStore& client)
    {
        // The load has to start inside this call; if it began later, the wait below could find an
        // idle client and end at once.
        model.setActive(true);
        // A failed ASSERT in a helper leaves the helper, not the test that called it, so the test
        // goes on to its own expectations.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !client.isBusy(); }, 5000));
        // The client being free is not enough: one more turn lets the model take over the answer
        // before a test reads its rows.
        finishEventLoopTurn();
    }

    static QStringList titles(LedgersModel& model)
    {
        QStringList list;
        for (const auto& choice : model.choiceModel()->choices())
            list << choice.label;
        return list;
    }
    // The key is the ledger's id; the personal row has an empty one, which is also what
    // selectedID() returns while no shared ledger is selected.
    static QStringList keys(LedgersModel& model)
    {
        QStringList list;
        for (const auto& choice : model.choiceModel()->choices())
            list << choice.key;
        return list;
    }

    FakeTalliskServer http;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The typed code stays and no message appears, so the join is ignored rather than reported as
// failed. The empty request log shows that neither the appearance nor the join reached the
// network.
TEST_F(LedgersModelTest, WithoutASessionOnlyThePersonalRowShowsMarkedAndJoiningDoesNothing)
{
    ServerAccountStore& client = account(false);
    auto model = open(client);

    appear(*model, client);
    model->setCode(QStringLiteral("K7"));
    runTask(model->joinNow());

    EXPECT_EQ(titles(*model), QStringList{QStringLiteral("Личный")});
    EXPECT_EQ(keys(*model), QStringList{QString()});
    EXPECT_EQ(model->selectedID(), QString());
    EXPECT_EQ(model->code(), QStringLiteral("K7"));
    EXPECT_EQ(model->message(), QString());
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(LedgersModelTest, EachAppearanceLoadsTheListAgainAndAFailureKeepsTheLastOne)
{
    // Answers queued for one path are used in order, one per appearance: two ledgers, then one,
    // then an error.
    http.enqueue(QStringLiteral("/v1/ledgers"), FakeResponse::json(200, kTwoLedgers));
    http.enqueue(QStringLiteral("/v1/ledgers"), FakeResponse::json(200, R"({"ledgers":[{"id":"L3","name":"Отпуск"}]})"));
    http.enqueue(QStringLiteral("/v1/ledgers"), FakeResponse::error(404, "not_found", "x"));
    ServerAccountStore& client = account(true, 2);
    auto model = open(client);

    appear(*model, client);
    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("Личный"), QStringLiteral("Семья"), QStringLiteral("Дача")}));
    EXPECT_EQ(keys(*model), (QStringList{QString(), QStringLiteral("L1"), QStringLiteral("L2")}));

    // Leaving first is what makes the next setActive(true) a new appearance.
    model->setActive(false);
    appear(*model, client);
    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("Личный"), QStringLiteral("Отпуск")}));

    model->setActive(false);
    appear(*model, client);
    // The 404 sets the message but leaves the rows of the second answer alone; emptying them would
    // leave just the personal row.
    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("Личный"), QStringLiteral("Отпуск")}));
    EXPECT_EQ(model->message(), QStringLiteral("Общий бюджет не найден."));
    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/ledgers")).size(), 3u);
}

TEST_F(LedgersModelTest, OpenedWhileTheClientIsBusyTheListLoadsOnceTheClientIsFree)
{
    http.enqueue(QStringLiteral("/v1/ledgers"), delayed(FakeResponse::json(200, R"({"ledgers":[]})"), 300ms));
    http.enqueue(QStringLiteral("/v1/ledgers"), FakeResponse::json(200, kTwoLedgers));
    ServerAccountStore& client = account(true, 2);
    // Calling this is enough to start the request: the client is busy from here on, although the
    // task is not run to its end until runTask().
    auto other = client.loadLedgers();
    auto model = open(client);
    model->setCode(QStringLiteral("K7"));

    model->setActive(true);

    EXPECT_TRUE(model->busy());
    // A code has been entered, so the busy client is the one thing that disables joining.
    EXPECT_FALSE(model->canJoin());
    EXPECT_EQ(titles(*model), QStringList{QStringLiteral("Личный")});
    runTask(std::move(other));
    // Waits for the rows and not just for an idle client, which could also be seen in the gap
    // between the two loads. The first answer was an empty list, so three rows can only come from
    // the model's own request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return titles(*model).size() == 3; }, 5000)) << titles(*model).join(u',').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.isBusy(); }, 5000));
    finishEventLoopTurn();
    EXPECT_TRUE(model->canJoin());
    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("Личный"), QStringLiteral("Семья"), QStringLiteral("Дача")}));
    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/ledgers")).size(), 2u);
}

TEST_F(LedgersModelTest, AScreenLeftWhileTheClientWasBusyDoesNotLoadWhenItIsFree)
{
    http.enqueue(QStringLiteral("/v1/ledgers"), delayed(FakeResponse::json(200, kTwoLedgers), 200ms));
    ServerAccountStore& client = account(true, 2);
    auto other = client.loadLedgers();
    auto model = open(client);

    model->setActive(true);
    // Leaving must cancel the postponed load. The single request counted below is the one made
    // directly on the client.
    model->setActive(false);
    runTask(std::move(other));
    finishEventLoopTurn();

    EXPECT_FALSE(client.isBusy());
    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/ledgers")).size(), 1u);
}

// Covers two ways of going away with a request under way: one model is hidden, the other
// destroyed. Both requests are sent, so the count is 2, but the hidden model keeps its old rows
// and the late answer must not touch the destroyed one.
TEST_F(LedgersModelTest, AnAnswerArrivingAfterTheScreenWentAwayIsDropped)
{
    http.enqueue(QStringLiteral("/v1/ledgers"), delayed(FakeResponse::json(200, kTwoLedgers), 200ms));
    http.enqueue(QStringLiteral("/v1/ledgers"), delayed(FakeResponse::json(200, kTwoLedgers), 200ms));
    ServerAccountStore& client = account(true, 2);
    auto hidden = open(client);
    auto closed = open(client);

    hidden->setActive(true);
    hidden->setActive(false);
    // The first load must be over before the second model appears; with a busy client that model
    // would merely postpone its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.isBusy(); }, 5000));
    closed->setActive(true);
    closed.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.isBusy(); }, 5000));
    finishEventLoopTurn();

    EXPECT_EQ(titles(*hidden), QStringList{QStringLiteral("Личный")});
    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/ledgers")).size(), 2u);
}

struct CodeCase {
    const char* name;
    // UTF-16 text, turned into a QString by fromUtf16().
    const char16_t* code;
    bool canJoin;
};

class JoinButtonTest : public LedgersModelTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(JoinButtonTest, IsEnabledOnlyForACodeOfMoreThanSpacesAndTabs)
{
    ServerAccountStore& client = account(true, 2);
    auto model = open(client);

    model->setCode(QString::fromUtf16(GetParam().code));

    EXPECT_EQ(model->canJoin(), GetParam().canJoin);
}

// Spaces and tabs alone don't count as a code, but a line break does, so the check is narrower
// than QString::trimmed(), which would strip the break as well.
INSTANTIATE_TEST_SUITE_P(Codes, JoinButtonTest,
                         ::testing::Values(CodeCase{"Empty", u"", false}, CodeCase{"Spaces", u"   ", false},
                                           CodeCase{"Tabs", u"\t \t", false}, CodeCase{"Surrounded", u"  K7-QP ", true},
                                           CodeCase{"LineBreak", u"\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first join returns L1 as owner, which the list already holds, so it stays at three rows. The
// second returns L1 as member and adds a fourth: id and role together decide whether a ledger is
// already listed.
TEST_F(LedgersModelTest, JoiningListsTheLedgerOnceSelectsItAndEmptiesTheField)
{
    http.enqueue(QStringLiteral("/v1/ledgers"), FakeResponse::json(200, kTwoLedgers));
    http.enqueue(QStringLiteral("/v1/ledgers/join"), FakeResponse::json(200, R"({"id":"L1","name":"Семья","role":"owner"})"));
    http.enqueue(QStringLiteral("/v1/ledgers/join"), FakeResponse::json(200, R"({"id":"L1","name":"Семья","role":"member"})"));
    ServerAccountStore& client = account(true, 2);
    auto model = open(client);
    appear(*model, client);

    model->setCode(QStringLiteral("  K7-QP "));
    runTask(model->joinNow());

    const auto sent = http.requestsTo(QStringLiteral("/v1/ledgers/join"));
    // Has to stop the test on failure, because sent[0] is read next.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().value(QStringLiteral("code")).toString(), QStringLiteral("K7-QP"));
    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("Личный"), QStringLiteral("Семья"), QStringLiteral("Дача")}));
    EXPECT_EQ(model->code(), QString());
    EXPECT_EQ(model->selectedID(), QStringLiteral("L1"));
    // The selection is saved as the client's scope for the ledger, not as the bare id.
    EXPECT_EQ(Preferences::standard().string(LedgerSelection::scopeKey), client.ledgerScope(QStringLiteral("L1")));
    EXPECT_EQ(model->message(), QStringLiteral("Вы присоединились к «Семья»."));

    // The same id in another role is another ledger.
    model->setCode(QStringLiteral("K8"));
    runTask(model->joinNow());

    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("Личный"), QStringLiteral("Семья"), QStringLiteral("Дача"),
                                           QStringLiteral("Семья")}));
    EXPECT_EQ(model->ledgers().back().role, QStringLiteral("member"));
}

TEST_F(LedgersModelTest, AFailedJoinKeepsTheCodeAndTheSelectionAndShowsTheReason)
{
    http.enqueue(QStringLiteral("/v1/ledgers/join"), FakeResponse::error(400, "invalid_code", "bad"));
    ServerAccountStore& client = account(true, 2);
    // The model is never made active here, so no list is requested and the personal row is all
    // there is to keep.
    auto model = open(client);

    model->setCode(QStringLiteral("OLD"));
    runTask(model->joinNow());

    EXPECT_EQ(model->code(), QStringLiteral("OLD"));
    EXPECT_EQ(model->message(), QStringLiteral("Код приглашения неверный или устарел."));
    EXPECT_EQ(model->selectedID(), QString());
    EXPECT_EQ(titles(*model), QStringList{QStringLiteral("Личный")});
    // No value at all: a failed join must not write the preference, not even as an empty string.
    EXPECT_FALSE(Preferences::standard().string(LedgerSelection::scopeKey).has_value());
}

TEST_F(LedgersModelTest, ChoosingARowSelectsItsLedgerAndThePersonalRowGoesBack)
{
    http.enqueue(QStringLiteral("/v1/ledgers"), FakeResponse::json(200, kTwoLedgers));
    ServerAccountStore& client = account(true, 2);
    auto model = open(client);
    appear(*model, client);

    // Row 0 is the personal one, so row 2 is the second ledger, L2.
    model->choose(2);
    EXPECT_EQ(model->selectedID(), QStringLiteral("L2"));
    EXPECT_EQ(client.ledgerName(), QStringLiteral("Дача"));
    EXPECT_EQ(Preferences::standard().string(LedgerSelection::scopeKey), client.ledgerScope(QStringLiteral("L2")));

    // Rows are disabled while the client is busy.
    http.enqueue(QStringLiteral("/v1/ledgers"), delayed(FakeResponse::json(200, kTwoLedgers), 200ms));
    // Kept unfinished during the next call, so that choose(0) meets a busy client and leaves L2
    // selected.
    auto busy = client.loadLedgers();
    model->choose(0);
    EXPECT_EQ(model->selectedID(), QStringLiteral("L2"));
    runTask(std::move(busy));

    model->choose(0);
    EXPECT_EQ(model->selectedID(), QString());
    EXPECT_EQ(client.ledgerName(), QString());
    // Going back stores an empty string instead of removing the key; a missing value would not
    // compare equal to QString().
    EXPECT_EQ(Preferences::standard().string(LedgerSelection::scopeKey), QString());
}

} // namespace
