/*
 * Runs pages of pulled sync changes through RemoteChanges::apply against an in-memory record
 * store, then checks the records, their extra fields, the kept deletions and the deletion journal.
 * Most changes are built by hand with raw JSON payloads, while two tests read a whole server
 * response and check that its parsed payloads apply just as their texts do. Two memories of
 * deletions are in play: the journal in the preferences, whose entries a pulled change can drop,
 * and SyncTombstone records in the store, which keep older writes from creating a record again.
 * Tests that loop over cases give each turn a new store, so no record carries over.
 */
#include "Models/CustomCategory.h"
#include "Models/ExchangeRate.h"
#include "Models/FinanceAccount.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Models/MonthlyBudget.h"
#include "Models/SyncRecord.h"
#include "Models/SyncTombstone.h"
#include "Platform/Preferences.h"
#include "Platform/Sqlite.h"
#include "Shared/ServerSync/Run/RemoteChanges.h"
#include "Shared/ServerSync/Journal/SyncTombstones.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncResponseReader.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "tests/support/StoreFixtures.h"

#include <gtest/gtest.h>

namespace {

// Changes and local records are timed as small offsets from this fixed instant, so a test can
// place one write a millisecond before, at or after another without reading the clock.
const Instant T0 = Instants::fromMillis(1700000000000);

// The payload is raw JSON text, and nullopt means the change carries none. Neither payloadTree nor
// pulled is filled here, so apply has to work from the text. Changes built without a sequence are
// applied in the order they are listed.
SyncChange change(const char* entity, const QString& id, Instant at, std::optional<QByteArray> payload, std::optional<qint64> sequence = {})
{
    SyncChange c;
    c.entity = QString::fromLatin1(entity);
    c.id = id;
    c.updatedAt = at;
    c.payload = std::move(payload);
    c.sequence = sequence;
    return c;
}

// The flag is what makes it a deletion: a change that merely lacks a payload neither removes a
// record nor creates one.
SyncChange deletion(const char* entity, const QString& id, Instant at)
{
    SyncChange c = change(entity, id, at, std::nullopt);
    c.deleted = true;
    return c;
}

// The extra text lands just before the closing brace, so it must start with a comma:
// `,"tags":["a"]` adds one key. Keys the record type does not know end up in its extraPayload.
// Several tests edit the result by replacing literal pieces such as `"note":"n",`, so changing the
// spelling or spacing here would silently turn those edits into no-ops.
QByteArray transactionPayload(double amount, const char* extra = "")
{
    return QStringLiteral(R"({"amount":%1,"date":"2024-05-01T10:00:00.000Z","note":"n","categoryName":"Продукты",)"
                          R"("categoryIcon":"cart.fill","categoryEmoji":"","categoryColorName":"auto",)"
                          R"("isBalanceAdjustment":false,"kindRawValue":"expense","accountId":"acc-1","currency":"usd"%2})")
        .arg(amount)
        .arg(QString::fromUtf8(extra))
        .toUtf8();
}

class RemoteChangesTest : public ::testing::Test {
protected:
    // Runs before each test and is also called by hand inside loops, where it empties the
    // preferences and replaces the store. Record pointers obtained earlier still refer to the
    // previous store's objects.
    void SetUp() override
    {
        Preferences::standard().clear();
        store = makeMemoryStore();
    }
    // Goes through store at each call, so it follows a store that was replaced in mid-test; a
    // reference kept across SetUp would not.
    RecordContext& context() { return store->mainContext(); }

    // A default descriptor has no condition, so this returns all records of the type, including
    // those inserted but not yet saved.
    template <class R>
    std::vector<std::shared_ptr<R>> all()
    {
        return context().fetch(FetchDescriptor<R>{});
    }

    // Inserts without saving. The last argument is the time the conflict rule compares with that
    // of an incoming change, so it is the one callers vary.
    std::shared_ptr<FinanceTransaction> localTransaction(const QUuid& id, Instant updatedAt)
    {
        auto t = std::make_shared<FinanceTransaction>(id, 1, T0, QStringLiteral("local"), QStringLiteral("Дом"), QStringLiteral("house.fill"),
                                                      QString(), QStringLiteral("auto"), false, TransactionKind::expense,
                                                      QStringLiteral("mine"), QStringLiteral("EUR"), updatedAt);
        context().insert(t);
        return t;
    }

    std::shared_ptr<RecordContainer> store;
    SyncDeletionStore journal{Preferences::standard()};
    // Stays the same when SetUp is called again, so looped cases all work on one id.
    const QUuid id = QUuid::createUuid();
    // QUuid prints its hex digits in lower case; tests add toUpper() to send the same id in the
    // other spelling.
    QString wire() const { return id.toString(QUuid::WithoutBraces); }
};

TEST_F(RemoteChangesTest, AppliesInSequenceOrderKeepingTheOrderOfEqualKeys)
{
    // A change without a sequence goes before the numbered ones, so goal g passes through a, b (3)
    // and c (5) and ends as c. The two debts share sequence 7, so the sort has to be stable: x,
    // then y, ending as y.
    RemoteChanges::apply({change("goal", QStringLiteral("g"), T0, QByteArray("\"c\""), 5),
                          change("goal", QStringLiteral("g"), T0, QByteArray("\"a\"")),
                          change("goal", QStringLiteral("g"), T0, QByteArray("\"b\""), 3),
                          change("debt", QStringLiteral("d"), T0, QByteArray("\"x\""), 7),
                          change("debt", QStringLiteral("d"), T0, QByteArray("\"y\""), 7)},
                         context(), journal);

    auto records = all<SyncRecord>();
    // Later changes update the record the first one created. All five carry the same time, so the
    // surviving payload shows the order alone.
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records)
        EXPECT_EQ(r->payload(), r->entityName() == QLatin1String("goal") ? QByteArray("\"c\"") : QByteArray("\"y\"")) << r->entityName().toStdString();
}

TEST_F(RemoteChangesTest, ConflictRuleIsStrictForUserRecordsAndNotForOthers)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds localOffset; // local syncUpdatedAt relative to the change
        // True sends a deletion, false a write with amount 99.
        bool deleted;
        // Whether the local record should show the change: amount 99 after a write, or isDeleted()
        // after a deletion.
        bool applied;
    };
    // For a transaction a write must be strictly newer than the local record, while a deletion
    // also wins a tie. With the change at T0, a write gets through against a record at T0 - 1 ms
    // but not against one at T0; a deletion does get through at T0, and fails against T0 + 1 ms.
    const std::vector<Case> cases{
        {"newer change updates", std::chrono::milliseconds(-1), false, true},
        {"equal time keeps the local record", std::chrono::milliseconds(0), false, false},
        {"older change is ignored", std::chrono::milliseconds(1), false, false},
        {"deletion at an equal time deletes", std::chrono::milliseconds(0), true, true},
        {"older deletion keeps the record", std::chrono::milliseconds(1), true, false},
    };
    for (const Case& c : cases) {
        // Each turn reuses the same id, so without a new store the previous turn's record or kept
        // deletion would decide the outcome.
        SetUp();
        auto local = localTransaction(id, T0 + c.localOffset);
        SyncChange incoming = c.deleted ? deletion("transaction", wire(), T0) : change("transaction", wire(), T0, transactionPayload(99));

        RemoteChanges::apply({incoming}, context(), journal);

        const bool changed = c.deleted ? local->isDeleted() : local->amount() == 99;
        EXPECT_EQ(changed, c.applied) << c.name;
    }

    // Accounts follow the looser rule: a change at an equal time overwrites the record, and one
    // that is a millisecond older is ignored.
    SetUp();
    auto account = std::make_shared<FinanceAccount>(QStringLiteral("a1"), T0);
    context().insert(account);
    RemoteChanges::apply({change("account", QStringLiteral("a1"), T0, QByteArray(R"({"name":"Наличные"})"))}, context(), journal);
    EXPECT_EQ(account->name(), QStringLiteral("Наличные"));
    RemoteChanges::apply({change("account", QStringLiteral("a1"), T0 - std::chrono::milliseconds(1), QByteArray(R"({"name":"old"})"))}, context(), journal);
    EXPECT_EQ(account->name(), QStringLiteral("Наличные"));
}

TEST_F(RemoteChangesTest, LaterChangesOfAPageSeeWhatItsEarlierOnesDid)
{
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        bool localRecord; // a record stored before the page, changed at T0 - 1 s
        std::vector<SyncChange> page;
        std::optional<double> amount; // of the one record left, or none left
    };
    const auto at = [](int ms) { return T0 + milliseconds(ms); };
    // No change has a sequence, so each page is applied as listed, and apply must notice records
    // and deletions of the same page before anything is saved. In the case deleted twice, the kept
    // deletion moves from T0 to T0 + 5 ms, so the write at T0 + 3 ms stays buried although it is
    // newer than the first deletion.
    const std::vector<Case> cases{
        {"created, then updated", false, {change("transaction", wire(), at(0), transactionPayload(1)), change("transaction", wire(), at(1), transactionPayload(2))}, 2},
        {"created, then an older write", false, {change("transaction", wire(), at(1), transactionPayload(1)), change("transaction", wire(), at(0), transactionPayload(2))}, 1},
        {"created, deleted, created anew", false,
         {change("transaction", wire(), at(0), transactionPayload(1)), deletion("transaction", wire(), at(1)), change("transaction", wire(), at(2), transactionPayload(3))}, 3},
        {"deleted, then a write that lost to it", true, {deletion("transaction", wire().toUpper(), at(0)), change("transaction", wire(), at(-1), transactionPayload(2))}, std::nullopt},
        {"deleted twice, then a write between", true,
         {deletion("transaction", wire(), at(0)), deletion("transaction", wire(), at(5)), change("transaction", wire(), at(3), transactionPayload(2))}, std::nullopt},
        {"a stored record updated twice", true, {change("transaction", wire(), at(0), transactionPayload(1)), change("transaction", wire(), at(1), transactionPayload(2))}, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.localRecord) {
            localTransaction(id, T0 - std::chrono::seconds(1));
            // Saving first makes this a stored record, not one still waiting in the context when
            // the page arrives.
            context().save();
        }
        std::vector<SyncChange> page = c.page;
        // An unrelated transaction ends each page. It must be created whatever happened to the
        // changes before it, which is why the total below is 2 when the tested record survives and
        // 1 when it does not.
        page.push_back(change("transaction", QUuid::createUuid().toString(QUuid::WithoutBraces), at(0), transactionPayload(50)));

        RemoteChanges::apply(page, context(), journal);
        context().save();

        const auto left = context().fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("id", id)}});
        ASSERT_EQ(left.size(), c.amount ? 1u : 0u) << c.name;
        if (c.amount) {
            EXPECT_EQ(left[0]->amount(), *c.amount) << c.name;
        }
        EXPECT_EQ(all<FinanceTransaction>().size(), c.amount ? 2u : 1u) << c.name;
    }
}

TEST_F(RemoteChangesTest, ChangesReadFromAResponseApplyAsTheirPayloadTextsDo)
{
    // Integers beyond a double's precision, and whole numbers, in typed fields and in extras.
    const QByteArray body = "{\"cursor\":2,\"serverTime\":\"2024-01-01T00:00:00.000Z\",\"changes\":["
                            "{\"entity\":\"account\",\"id\":\"a1\",\"deleted\":false,\"updatedAt\":\"2024-01-01T00:00:00.000Z\","
                            "\"payload\":{\"sortOrder\":9007199254740993,\"name\":\"Карта\",\"limit\":[1,-0,18446744073709551615]}},"
                            "{\"entity\":\"transaction\",\"id\":\"" +
                            wire().toUtf8() + "\",\"deleted\":false,\"updatedAt\":\"2024-01-01T00:00:00.000Z\",\"payload\":" +
                            transactionPayload(5, R"(,"n":9007199254740993,"z":{"b":2,"a":1})") + "}]}";
    const SyncResponse response = SyncResponse::read(body);
    // The reader and the general decoder have to agree on the response itself before it makes
    // sense to compare how its payloads apply.
    ASSERT_EQ(response, ServerCoding::decode<SyncResponse>(body));
    // With payloadTree cleared, a copy has only its payload text left, so applying it goes the
    // same way as a change built by hand.
    std::vector<SyncChange> asText = response.changes;
    for (SyncChange& c : asText)
        c.payloadTree.reset();

    // Applies one version of the changes to a new store and collects the fields to compare. at(0)
    // throws when a record was not created, so a missing record fails the test instead of reading
    // past the end.
    const auto applied = [&](const std::vector<SyncChange>& changes) {
        SetUp();
        RemoteChanges::apply(changes, context(), journal);
        const auto account = all<FinanceAccount>().at(0);
        const auto transaction = all<FinanceTransaction>().at(0);
        return std::tuple{account->sortOrder(), account->extraPayload(), transaction->amount(), transaction->extraPayload()};
    };
    const auto fromTrees = applied(response.changes);
    EXPECT_EQ(fromTrees, applied(asText));
    // Equality alone would also hold if both routes were wrong in the same way, so the rounded
    // value of 2^53 + 1 is pinned here.
    EXPECT_EQ(std::get<0>(fromTrees), 9007199254740992);
}

TEST_F(RemoteChangesTest, ChangesReadForApplyingApplyAsTheirPayloadTextsDo)
{
    QByteArray noNote = transactionPayload(1);
    // A transaction without its note does not read, so this entry must be skipped by both routes.
    noNote.replace(R"("note":"n",)", "");
    const QString other = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto entry = [](const char* entity, const QString& id, const QByteArray& payload) {
        return "{\"entity\":\"" + QByteArray(entity) + "\",\"id\":\"" + id.toUtf8() +
               "\",\"deleted\":false,\"updatedAt\":\"2024-01-01T00:00:00.000Z\",\"payload\":" + payload + "}";
    };
    // The second transaction payload repeats key b inside z and spells é as an escape. In a raw
    // string the escape reaches the parser as six characters, so decoding it is part of the test.
    const QByteArray body =
        "{\"cursor\":2,\"serverTime\":\"2024-01-01T00:00:00.000Z\",\"changes\":[" +
        entry("account", QStringLiteral("a1"), R"({"sortOrder":9007199254740993,"name":"Карта","limit":[1,-0,18446744073709551615]})") + "," +
        entry("transaction", wire(), transactionPayload(5, R"(,"n":9007199254740993,"z":{"b":2,"a":1,"b":"\u00e9"})")) + "," +
        entry("transaction", other, noNote) + "," +
        entry("category", QUuid::createUuid().toString(QUuid::WithoutBraces),
              R"({"name":"Дом","icon":"house.fill","emoji":"","colorName":"blue","kindRawValue":"income","createdAt":"2024-01-01T00:00:00Z","x":1})") + "," +
        entry("budget", QUuid::createUuid().toString(QUuid::WithoutBraces),
              R"({"categoryName":"Дом","categoryIcon":"house.fill","categoryEmoji":"","limit":250,"monthStart":"2024-05-01T00:00:00Z"})") + "," +
        entry("transfer", QStringLiteral("t1"), R"({"fromAccountId":"a1","toAccountId":"a2","amount":3,"note":"x"})") + "," +
        entry("rate", QStringLiteral("r1"), R"({"from":"usd","to":"rub","rate":"92.5","extra":[]})") + "]}";
    const SyncResponse response = SyncResponseReader::read(body, SyncResponseReader::Payloads::typed);
    ASSERT_EQ(response, ServerCoding::decode<SyncResponse>(body));
    // As with payloadTree above, clearing pulled takes away what the typed read prepared and
    // leaves apply with the text.
    std::vector<SyncChange> asText = response.changes;
    for (SyncChange& c : asText)
        c.pulled.reset();

    const auto applied = [&](const std::vector<SyncChange>& changes) {
        SetUp();
        RemoteChanges::apply(changes, context(), journal);
        const auto account = all<FinanceAccount>().at(0);
        const auto transactions = all<FinanceTransaction>();
        const auto category = all<CustomCategory>().at(0);
        const auto budget = all<MonthlyBudget>().at(0);
        const auto transfer = all<FinanceTransfer>().at(0);
        const auto rate = all<ExchangeRate>().at(0);
        // The std::get checks below depend on this order: 0 is the account's sortOrder, 2 the
        // number of transactions and 4 the transaction's extras.
        return std::tuple{account->sortOrder(),         account->extraPayload(), transactions.size(),       transactions.at(0)->amount(),
                          transactions.at(0)->extraPayload(), category->name(),        category->extraPayload(), budget->limit(),
                          transfer->amount(),           transfer->note(),        rate->rate(),              rate->extraPayload()};
    };
    const auto fromTyped = applied(response.changes);
    EXPECT_EQ(fromTyped, applied(asText));
    EXPECT_EQ(std::get<0>(fromTyped), 9007199254740992);
    // Two transactions were sent, and the one without a note created nothing.
    EXPECT_EQ(std::get<2>(fromTyped), 1u);
    // Extras are stored in a normalised form: keys are sorted, the last of two equal keys wins (b
    // is é, not 2), and whole numbers are written as doubles, so 1 becomes 1.0 and n appears
    // rounded with an exponent.
    EXPECT_EQ(std::get<4>(fromTyped), QByteArray(R"({"n":9.007199254740992e+15,"z":{"a":1.0,"b":"é"}})"));
}

TEST_F(RemoteChangesTest, CreationTakesAccountAndCurrencyButUpdatesKeepThem)
{
    RemoteChanges::apply({change("transaction", wire().toUpper(), T0, transactionPayload(12.5, R"(,"tags":["a"])"))}, context(), journal);

    auto created = all<FinanceTransaction>();
    ASSERT_EQ(created.size(), 1u);
    // The upper-case id matches because QUuid compares values, not spelling, while syncID keeps
    // the text exactly as it was sent.
    EXPECT_EQ(created[0]->id(), id);
    EXPECT_EQ(created[0]->syncID(), wire().toUpper());
    EXPECT_EQ(created[0]->amount(), 12.5);
    EXPECT_EQ(created[0]->accountID(), QStringLiteral("acc-1"));
    EXPECT_EQ(created[0]->currency(), QStringLiteral("usd"));
    EXPECT_EQ(created[0]->syncUpdatedAt(), T0);
    EXPECT_EQ(created[0]->extraPayload(), QByteArray(R"({"tags":["a"]})"));

    const Instant later = T0 + std::chrono::seconds(1);
    QByteArray otherAccount = transactionPayload(13);
    // The update names another account; the record must take the new amount and still stay with
    // acc-1.
    otherAccount.replace("acc-1", "acc-2");
    RemoteChanges::apply({change("transaction", wire(), later, otherAccount)}, context(), journal);

    // The pointer fetched before the second apply shows the new values, so an update changes the
    // existing object in place and does not replace it.
    EXPECT_EQ(created[0]->amount(), 13);
    EXPECT_EQ(created[0]->accountID(), QStringLiteral("acc-1"));
    // An update takes over the spelling of the id it arrived with, here lower case.
    EXPECT_EQ(created[0]->syncID(), wire());
    // Extras are replaced as a whole: the update has no unknown keys, so the earlier tags are
    // gone.
    EXPECT_FALSE(created[0]->extraPayload().has_value());
    EXPECT_EQ(created[0]->syncUpdatedAt(), later);
}

TEST_F(RemoteChangesTest, UnknownKindsReadAsExpenseOnCreationAndAreKeptOnUpdate)
{
    QByteArray refund = transactionPayload(5);
    refund.replace("\"expense\"", "\"refund\"");
    RemoteChanges::apply({change("transaction", wire(), T0, refund)}, context(), journal);
    auto t = all<FinanceTransaction>().at(0);
    // On creation a kind that is not known falls back to expense.
    EXPECT_EQ(t->kindRawValue(), QStringLiteral("expense"));

    RemoteChanges::apply({change("transaction", wire(), T0 + std::chrono::seconds(1), refund)}, context(), journal);
    // On an update the same raw text is stored unchanged, so the one payload gives expense the
    // first time and refund the second.
    EXPECT_EQ(t->kindRawValue(), QStringLiteral("refund"));
}

TEST_F(RemoteChangesTest, AccountTransferAndRatePayloadsAreWholeRecords)
{
    // Each field starts with a value other than its default, so a field that the payload leaves
    // out and apply fails to reset would show. The time of an hour before T0 lets the change win.
    auto account = std::make_shared<FinanceAccount>(QStringLiteral("a1"), T0 - std::chrono::hours(1));
    account->setIcon(QStringLiteral("banknote.fill"));
    account->setCurrency(QStringLiteral("EUR"));
    account->setKindRawValue(QStringLiteral("card"));
    account->setIsArchived(true);
    account->setSortOrder(4);
    context().insert(account);
    auto transfer = std::make_shared<FinanceTransfer>(QStringLiteral("t1"), T0 - std::chrono::hours(1));
    transfer->setToAmount(5.5);
    context().insert(transfer);

    // The kind "Card" differs from the known "card" only in case, and the two rates differ in
    // whether the value is a string or a number.
    RemoteChanges::apply({change("account", QStringLiteral("a1"), T0, QByteArray(R"({"name":"Карта"})")),
                          change("account", QStringLiteral("a2"), T0, QByteArray(R"({"kindRawValue":"Card","currency":"usd","x":"y"})")),
                          change("transfer", QStringLiteral("t1"), T0, QByteArray(R"({"amount":10})")),
                          change("rate", QStringLiteral("r1"), T0, QByteArray(R"({"from":"usd","to":"rub","rate":"92.50"})")),
                          change("rate", QStringLiteral("r2"), T0, QByteArray(R"({"rate":92.5})"))},
                         context(), journal);

    EXPECT_EQ(account->name(), QStringLiteral("Карта"));
    // The payload holds just a name, so the other fields fall back to their defaults instead of
    // keeping the old values; createdAt falls back to the time of the change.
    EXPECT_EQ(account->icon(), QStringLiteral("creditcard.fill"));
    EXPECT_EQ(account->colorName(), QStringLiteral("indigo"));
    EXPECT_EQ(account->currency(), QString());
    EXPECT_EQ(account->kindRawValue(), QStringLiteral("other"));
    EXPECT_FALSE(account->isArchived());
    EXPECT_EQ(account->sortOrder(), 0);
    EXPECT_EQ(account->createdAt(), T0);
    auto second = context().fetch(FetchDescriptor<FinanceAccount>{{Condition::equal("syncID", QStringLiteral("a2"))}});
    ASSERT_EQ(second.size(), 1u);
    // Kinds are matched with regard to case, so "Card" becomes other. Currency codes, by contrast,
    // are put into upper case.
    EXPECT_EQ(second[0]->kindRawValue(), QStringLiteral("other"));
    EXPECT_EQ(second[0]->currency(), QStringLiteral("USD"));
    EXPECT_EQ(second[0]->extraPayload(), QByteArray(R"({"x":"y"})"));
    EXPECT_EQ(transfer->amount(), 10);
    // An absent toAmount clears the stored 5.5 to no value, not to zero.
    EXPECT_FALSE(transfer->toAmount().has_value());
    EXPECT_EQ(transfer->date(), T0);
    auto rates = all<ExchangeRate>();
    ASSERT_EQ(rates.size(), 1u) << "a rate given as a number does not read";
    EXPECT_EQ(rates[0]->from(), QStringLiteral("USD"));
    EXPECT_EQ(rates[0]->to(), QStringLiteral("RUB"));
    // The rate is kept as text, so the trailing zero of 92.50 survives.
    EXPECT_EQ(rates[0]->rate(), QStringLiteral("92.50"));
}

// Present keys are kept (known kinds as they are, codes in upper case); absent ones clear what the
// record held before.
TEST_F(RemoteChangesTest, WholeRecordPayloadsKeepPresentKeysAndClearAbsentOnes)
{
    const Instant created = T0 - std::chrono::hours(48);
    auto transfer = std::make_shared<FinanceTransfer>(QStringLiteral("t1"), T0 - std::chrono::hours(1));
    transfer->setFromAccountID(QStringLiteral("a1"));
    transfer->setToAccountID(QStringLiteral("a2"));
    transfer->setNote(QStringLiteral("old"));
    // An old date is set so that the reset to the change's time can be seen.
    transfer->setDate(created);
    context().insert(transfer);

    // The first account has its keys filled in, while the others carry one or two keys or none.
    // The empty rate r2 still has to create a record: a missing rate value reads as an empty
    // string, unlike one given as a number, which makes the change unreadable.
    RemoteChanges::apply({change("account", QStringLiteral("a1"), T0,
                                 QByteArray(R"({"name":"Вклад","kindRawValue":"deposit","icon":"banknote.fill","colorName":"green",)"
                                            R"("currency":"eur","createdAt":"2023-11-12T22:13:20.000Z","isArchived":true,"sortOrder":7})")),
                          change("account", QStringLiteral("a2"), T0, QByteArray(R"({"kindRawValue":"cash"})")),
                          change("transfer", QStringLiteral("t1"), T0, QByteArray(R"({"toAmount":2.5})")),
                          change("rate", QStringLiteral("r1"), T0, QByteArray(R"({"from":"Usd","date":"2023-11-12T22:13:20.000Z"})")),
                          change("rate", QStringLiteral("r2"), T0, QByteArray("{}"))},
                         context(), journal);

    // Returns null unless exactly one account has the id, so a duplicate fails the check below as
    // surely as a missing record.
    const auto account = [&](const char* id) {
        auto found = context().fetch(FetchDescriptor<FinanceAccount>{{Condition::equal("syncID", QString::fromLatin1(id))}});
        return found.size() == 1 ? found.front() : nullptr;
    };
    ASSERT_TRUE(account("a1") && account("a2"));
    EXPECT_EQ(account("a1")->name(), QStringLiteral("Вклад"));
    EXPECT_EQ(account("a1")->kindRawValue(), QStringLiteral("deposit"));
    EXPECT_EQ(account("a1")->icon(), QStringLiteral("banknote.fill"));
    EXPECT_EQ(account("a1")->colorName(), QStringLiteral("green"));
    EXPECT_EQ(account("a1")->currency(), QStringLiteral("EUR"));
    // This is T0 less 48 hours, 1700000000000 - 172800000 ms, the same moment as the createdAt
    // text in the payload.
    EXPECT_EQ(account("a1")->createdAt(), Instants::fromMillis(1699827200000));
    EXPECT_TRUE(account("a1")->isArchived());
    EXPECT_EQ(account("a1")->sortOrder(), 7);
    EXPECT_EQ(account("a2")->kindRawValue(), QStringLiteral("cash"));
    EXPECT_EQ(account("a2")->name(), QString());

    EXPECT_EQ(transfer->fromAccountID(), QString());
    EXPECT_EQ(transfer->toAccountID(), QString());
    EXPECT_EQ(transfer->note(), QString());
    EXPECT_EQ(transfer->amount(), 0);
    EXPECT_EQ(transfer->toAmount(), 2.5);
    EXPECT_EQ(transfer->date(), T0);

    // Sorting by syncID puts r1 first and r2 second; the checks by index need that order.
    auto rates = context().fetch(FetchDescriptor<ExchangeRate>{{}, {SortKey{"syncID"}}});
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0]->from(), QStringLiteral("USD"));
    EXPECT_EQ(rates[0]->to(), QString());
    EXPECT_EQ(rates[0]->date(), Instants::fromMillis(1699827200000));
    EXPECT_EQ(rates[1]->rate(), QString());
    EXPECT_EQ(rates[1]->date(), T0);
}

TEST_F(RemoteChangesTest, UnreadableChangesAreSkippedAndStillDropTheirJournalEntries)
{
    const QUuid other = QUuid::createUuid();
    journal.add(QStringLiteral("transaction"), wire(), T0);
    // The id 42 is not a UUID, so no transaction can be made from it, yet its journal entry is
    // matched as plain text and dropped.
    journal.add(QStringLiteral("transaction"), QStringLiteral("42"), T0);
    QByteArray noNote = transactionPayload(1);
    noNote.replace(R"("note":"n",)", "");
    const QUuid early = QUuid::createUuid();
    QByteArray unwritableDate = transactionPayload(1);
    // With its +01:00 offset this moment is 23:30 UTC on the last day of the year before 0000, so
    // the date parses but cannot be written back as a four-digit year.
    unwritableDate.replace("2024-05-01T10:00:00.000Z", "0000-01-01T00:30:00+01:00");
    journal.add(QStringLiteral("transaction"), early.toString(QUuid::WithoutBraces), T0);

    // Each change fails for its own reason: a missing note, an id that is no UUID, a date that
    // cannot be written, no payload, and an entity that is not known. None of them may stop the
    // page.
    RemoteChanges::apply({change("transaction", wire(), T0, noNote), change("transaction", QStringLiteral("42"), T0, transactionPayload(1)),
                          change("transaction", early.toString(QUuid::WithoutBraces), T0, unwritableDate),
                          change("transaction", other.toString(QUuid::WithoutBraces), T0, std::nullopt),
                          change("planet", QStringLiteral("p"), T0, QByteArray("{}"))},
                         context(), journal);

    EXPECT_TRUE(all<FinanceTransaction>().empty());
    // An unknown entity such as planet is not stored as a generic record either.
    EXPECT_TRUE(all<SyncRecord>().empty());
    // Dropping a journal entry depends on the change's entity, id and time, not on whether its
    // payload could be applied.
    EXPECT_TRUE(journal.page(T0, 0, 100).empty());
}

TEST_F(RemoteChangesTest, GenericRecordsAreKeptWholeAndDeleted)
{
    const QByteArray payload(R"({"title":"Отпуск","target":100000})");
    RemoteChanges::apply({change("goal", QStringLiteral("G-1"), T0, payload)}, context(), journal);
    auto goals = all<SyncRecord>();
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0]->entityName(), QStringLiteral("goal"));
    EXPECT_EQ(goals[0]->recordID(), QStringLiteral("G-1"));
    // The payload of a generic record is kept byte for byte, without the normalising that extras
    // go through.
    EXPECT_EQ(goals[0]->payload(), payload);

    // Carries the same time as the stored goal, so a tie is enough for a deletion here too.
    RemoteChanges::apply({deletion("goal", QStringLiteral("G-1"), T0)}, context(), journal);
    EXPECT_TRUE(all<SyncRecord>().empty());
}

TEST_F(RemoteChangesTest, APulledChangeDropsOnlyTheDeletionsItSupersedes)
{
    const QUuid second = QUuid::createUuid();
    journal.add(QStringLiteral("transaction"), wire(), T0);
    journal.add(QStringLiteral("transaction"), second.toString(QUuid::WithoutBraces), T0);

    // Both journal entries are at T0. The first change ties with its entry and drops it; the
    // second is 1 ms older than its entry, which stays. The third, with no payload, creates
    // nothing and must not touch the other id's entry.
    RemoteChanges::apply({change("transaction", wire(), T0, transactionPayload(1)),
                          change("transaction", second.toString(QUuid::WithoutBraces), T0 - std::chrono::milliseconds(1), transactionPayload(2)),
                          change("transaction", wire().toUpper(), T0 + std::chrono::seconds(5), std::nullopt)},
                         context(), journal);

    // A pending journal entry does not keep a pulled write from creating its record, even an older
    // write; that is the part of the tombstones in the store.
    EXPECT_EQ(all<FinanceTransaction>().size(), 2u) << "both pulled records are created again";
    auto pending = journal.page(T0, 0, 100);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].recordID, second.toString(QUuid::WithoutBraces));
}

TEST_F(RemoteChangesTest, ADeletionOutlivesItsRecordSoOnlyANewerWriteCreatesItAgain)
{
    using std::chrono::milliseconds;
    localTransaction(id, T0 - std::chrono::seconds(1));
    // The goal and the account do not exist locally, but their deletions must be remembered all
    // the same, or the older writes below would create them.
    RemoteChanges::apply({deletion("transaction", wire().toUpper(), T0), deletion("goal", QStringLiteral("G-1"), T0),
                          deletion("account", QStringLiteral("A-1"), T0)},
                         context(), journal);
    // Added after the deletions were applied, so when the journal turns out empty, it was the
    // skipped writes that emptied it.
    journal.add(QStringLiteral("transaction"), wire(), T0 - milliseconds(2));

    // Writes that lost to the deletions, forwarded by the server, and one made at the deletion's very time.
    RemoteChanges::apply({change("transaction", wire(), T0 - milliseconds(1), transactionPayload(1)),
                          change("transaction", wire(), T0, transactionPayload(2)), change("goal", QStringLiteral("G-1"), T0, QByteArray("{}")),
                          change("account", QStringLiteral("A-1"), T0 - milliseconds(1), QByteArray(R"({"name":"Карта"})"))},
                         context(), journal);

    EXPECT_TRUE(all<FinanceTransaction>().empty());
    // The goal's write came at the very time of its deletion and is still buried, although a goal
    // that exists would take a change at an equal time.
    EXPECT_TRUE(all<SyncRecord>().empty());
    EXPECT_TRUE(all<FinanceAccount>().empty());
    EXPECT_TRUE(journal.page(T0, 0, 100).empty()) << "a skipped change still drops the deletions it supersedes";

    // One millisecond after the deletion is enough for a write to create the record again.
    RemoteChanges::apply({change("transaction", wire(), T0 + milliseconds(1), transactionPayload(7)),
                          change("goal", QStringLiteral("G-1"), T0 + milliseconds(1), QByteArray("{}"))},
                         context(), journal);
    ASSERT_EQ(all<FinanceTransaction>().size(), 1u);
    EXPECT_EQ(all<FinanceTransaction>()[0]->amount(), 7);
    EXPECT_EQ(all<SyncRecord>().size(), 1u);
}

// The watch's own ids are upper-case UUIDs, the server may send them in either case: a deletion is
// one deletion of one record whatever the case of its id.
TEST_F(RemoteChangesTest, AnUpperCaseDeletionBuriesLaterSentWritesAtOrBeforeItAndIsKeptOnce)
{
    using std::chrono::milliseconds;
    struct Case {
        const char* entity;
        QByteArray payload;
    };
    const Case cases[] = {
        {"account", R"({"name":"Карта"})"},
        {"transfer", R"({"amount":10})"},
        {"rate", R"({"from":"usd","to":"rub","rate":"92.50"})"},
        {"setting", R"({"key":"baseCurrency","value":"EUR"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        // Only the store is replaced here. The random id of each turn already keeps the cases
        // apart.
        store = makeMemoryStore();
        const QString upper = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString lower = upper.toLower();
        // The record is created first, so the deletion has something to remove as well as
        // something to remember.
        RemoteChanges::apply({change(c.entity, upper, T0 - milliseconds(5), c.payload)}, context(), journal);
        RemoteChanges::apply({deletion(c.entity, upper, T0)}, context(), journal);
        // Saving between the pages makes the second one meet a tombstone that is already stored.
        context().save();

        // Writes that lost to it, forwarded in either case, one at its very time, and the same deletion again.
        RemoteChanges::apply({change(c.entity, lower, T0 - milliseconds(1), c.payload), change(c.entity, upper, T0, c.payload),
                              deletion(c.entity, lower, T0)},
                             context(), journal);
        context().save();

        EXPECT_TRUE(all<FinanceAccount>().empty());
        EXPECT_TRUE(all<FinanceTransfer>().empty());
        EXPECT_TRUE(all<ExchangeRate>().empty());
        EXPECT_TRUE(all<SyncRecord>().empty());
        const auto kept = all<SyncTombstone>();
        // The repeated deletion in lower case must find the tombstone made from the upper-case id;
        // comparing ids by spelling would leave two.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0]->entityName(), QString::fromLatin1(c.entity));
        EXPECT_EQ(kept[0]->updatedAt(), T0);
    }
}

TEST_F(RemoteChangesTest, AKeptDeletionBuriesAnOlderWriteHoweverManyOthersTheStoreKeeps)
{
    // The store holds one tombstone in the first turn and 21 in the second, and the outcome must
    // not depend on that number.
    for (const int others : {0, 20}) {
        SCOPED_TRACE(others);
        store = makeMemoryStore();
        const QUuid buried = QUuid::createUuid();
        const QUuid fresh = QUuid::createUuid();
        for (int i = 0; i < others; ++i)
            SyncTombstones::remember(context(), QStringLiteral("transaction"), QUuid::createUuid().toString(QUuid::WithoutBraces), T0);
        SyncTombstones::remember(context(), QStringLiteral("transaction"), buried.toString(QUuid::WithoutBraces), T0);
        context().save();

        // Both writes are 1 ms older than the tombstones, but only one shares its id with any of
        // them, so the other must be created.
        RemoteChanges::apply({change("transaction", buried.toString(QUuid::WithoutBraces), T0 - std::chrono::milliseconds(1), transactionPayload(1)),
                              change("transaction", fresh.toString(QUuid::WithoutBraces), T0 - std::chrono::milliseconds(1), transactionPayload(2))},
                             context(), journal);

        const auto created = all<FinanceTransaction>();
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0]->id(), fresh);
    }
}

TEST_F(RemoteChangesTest, AFailingFetchStopsThePageKeepingWhatWasApplied)
{
    journal.add(QStringLiteral("budget"), wire(), T0);
    // Without its table, the first fetch of accounts fails, which brings the error in the middle
    // of the page.
    store->database().exec("DROP TABLE \"FinanceAccount\"");

    // The goal comes before the failing account and the budget after it, so the checks can tell
    // what was done before the error from what was never reached.
    EXPECT_THROW(RemoteChanges::apply({change("goal", QStringLiteral("g"), T0, QByteArray("1")),
                                       change("account", QStringLiteral("a"), T0, QByteArray("{}")),
                                       change("budget", wire(), T0, std::nullopt)},
                                      context(), journal),
                 StoreError);

    // The goal applied before the error stays in the context; apply does not roll it back.
    EXPECT_EQ(all<SyncRecord>().size(), 1u);
    // The budget change is as new as its journal entry and would have dropped it, so the remaining
    // entry shows that the page stopped at the account.
    EXPECT_EQ(journal.page(T0, 0, 100).size(), 1u);
}

} // namespace
