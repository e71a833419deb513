/*
 * Checks the journal of deletions waiting to be pushed to the server: how entries are added, paged
 * in time order, removed up to a time bound and stored as JSON in the preferences. The tests work
 * from both sides, through the store's methods and by reading or writing the stored bytes
 * directly, so the document format and any decoded copy the store keeps are checked too. Most
 * tests share one store on the standard preferences, which the fixture clears around each test.
 * The selected ledger scope decides which key is used, so a test that changes the scope moves
 * every later call to another journal.
 */
#include "Platform/Preferences.h"
#include "Platform/Sqlite.h"
#include "Platform/UuidText.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "Shared/ServerSync/Journal/SyncJournalWriter.h"
#include "tests/support/QtPrinters.h"

#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Readable failure output for record ids.

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// With no scope selected the journal lives under exactly this key. A selected scope adds
// ".ledger." and the scope to it, and the key for unreadable documents gets the same suffix.
const QString kJournalKey = QStringLiteral("tallisk.server.deletionJournal.v1");
const QString kCorruptKey = QStringLiteral("tallisk.server.deletionJournal.corrupt");
const QString kScope = QStringLiteral("0123456789abcdef0123456789abcdef");

Preferences& prefs() { return Preferences::standard(); }

Instant at(std::int64_t seconds) { return Instants::fromSeconds(seconds); }

// Pads n with zeros to twelve decimal digits, so uuid(7) ends in 000000000007. The result has
// hyphens and no braces, the form the journal accepts as a record id.
QString uuid(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// The journal on the standard preferences, as the app's client holds it.
SyncDeletionStore& journal()
{
    // The instance outlives each test while the preferences are cleared between them. The tests
    // therefore also rely on the store noticing that the bytes under its key have changed.
    static SyncDeletionStore instance(Preferences::standard());
    return instance;
}

std::vector<SyncDeletionRecord> load() { return journal().entries(); }

// Stores a journal document as another writer of the same form would.
void save(const std::vector<SyncDeletionRecord>& records)
{
    // The suffix is worked out at the time of the call, so the document goes to the journal of the
    // scope selected then. Writing here skips the checks in add(), which lets a test store entries
    // that add() would refuse.
    prefs().setBytes(kJournalKey + LedgerSelection::keySuffix(prefs()), SyncJournalWriter::encode(records).bytes);
}

SyncDeletionRecord entry(const QString& entity, const QString& recordID, Instant time)
{
    return SyncDeletionRecord{QUuid::createUuid(), entity, recordID, time};
}

std::vector<QString> recordIDs(const std::vector<SyncDeletionRecord>& records)
{
    std::vector<QString> ids;
    for (const auto& r : records)
        ids.push_back(r.recordID);
    return ids;
}

class SyncDeletionStoreTest : public ::testing::Test {
protected:
    // The standard preferences are shared by the whole test program, so they are cleared on both
    // sides: nothing is inherited from an earlier test and nothing is left for a later one.
    void SetUp() override { prefs().clear(); }
    void TearDown() override { prefs().clear(); }
};

TEST_F(SyncDeletionStoreTest, KeepsOneEntryPerPairMovingARepeatedDeletionToTheEndWithItsNewTime)
{
    journal().add(QStringLiteral("transaction"), uuid(1), at(10));
    journal().add(QStringLiteral("category"), uuid(2), at(20));
    // Taken while the first transaction entry is still the front one, to show at the end that the
    // repeated deletion got a new id and not only a new time.
    const QUuid firstID = load().front().id;
    // Same id under another entity, and the same id in lower case, are different pairs.
    journal().add(QStringLiteral("budget"), uuid(1), at(25));
    // This is the fourth add but only the third distinct pair. The entry from second 10 goes away
    // and a new one is appended, leaving category, budget, transaction.
    journal().add(QStringLiteral("transaction"), uuid(1), at(30));

    const auto records = load();

    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].entity, "category");
    EXPECT_EQ(records[1].entity, "budget");
    EXPECT_EQ(records[2].entity, "transaction");
    EXPECT_EQ(records[2].recordID, uuid(1));
    EXPECT_EQ(records[2].updatedAt, at(30));
    EXPECT_NE(records[2].id, firstID);
}

TEST_F(SyncDeletionStoreTest, WritesACompactArrayWithUpperCaseIdsAndReferenceDateSeconds)
{
    // Six decimals survive as a double here: near 760000000 neighbouring doubles are about
    // 0.00000012 apart, finer than a microsecond. That is why the stored number can be compared
    // exactly below.
    const Instant time = Instants::fromSecondsSinceReferenceDate(760000000.123456).value();
    journal().add(QStringLiteral("transaction"), QStringLiteral("abcdef00-0000-4000-8000-0000000000ff"), time);

    const QByteArray bytes = prefs().bytes(kJournalKey).value();
    const auto document = nlohmann::json::parse(bytes.toStdString());

    // None of the stored values contains a space or a newline, so finding one would mean the
    // document was written with formatting.
    EXPECT_FALSE(bytes.contains(' ') || bytes.contains('\n')) << bytes.constData();
    ASSERT_TRUE(document.is_array());
    ASSERT_EQ(document.size(), 1u);
    const auto& object = document[0];
    // The exact count catches an additional field as well as a missing one.
    EXPECT_EQ(object.size(), 4u);
    const QString id = QString::fromStdString(object.at("id").get<std::string>());
    EXPECT_EQ(id, load().front().id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(object.at("entity"), "transaction");
    // Only the entry's own id is put in upper case. The record id keeps the letters it was given,
    // because remove() later matches it exactly.
    EXPECT_EQ(object.at("recordID"), "abcdef00-0000-4000-8000-0000000000ff");
    EXPECT_EQ(object.at("updatedAt").get<double>(), 760000000.123456);
}

TEST_F(SyncDeletionStoreTest, IgnoresUnsupportedEntitiesAndNonUUIDRecordIds)
{
    // Each pair breaks one rule: an entity that is not journaled, an entity in the wrong letter
    // case, a text that is no UUID, braces, missing hyphens, a digit outside hexadecimal, and a
    // plus sign where a hyphen belongs.
    const std::vector<std::pair<QString, QString>> rejected{
        {QStringLiteral("account"), uuid(1)},
        {QStringLiteral("Transaction"), uuid(1)},
        {QStringLiteral("transaction"), QStringLiteral("abc")},
        {QStringLiteral("transaction"), QStringLiteral("{") + uuid(1) + QStringLiteral("}")},
        {QStringLiteral("transaction"), QStringLiteral("00000000000040008000000000000001")},
        {QStringLiteral("budget"), QStringLiteral("00000000-0000-4000-8000-00000000000g")},
        {QStringLiteral("budget"), QStringLiteral("00000000+0000-4000-8000-000000000001")},
    };
    for (const auto& [entity, recordID] : rejected)
        journal().add(entity, recordID, at(1));

    // No key at all may appear, so a refused add must not even write an empty array.
    EXPECT_THAT(prefs().keys(), IsEmpty());

    journal().add(QStringLiteral("budget"), QStringLiteral("ABCDEF00-0000-4000-8000-0000000000ff"), at(1));
    EXPECT_EQ(load().size(), 1u) << "upper-case hex digits are a valid record id";
}

TEST_F(SyncDeletionStoreTest, ReadsForeignKeyOrderExtraKeysLowerCaseIdsAndIntegerTimes)
{
    // Reading is more lenient than adding. The record id "r-1" would be refused by add(), yet a
    // stored entry holding it must be kept, along with a whole-number time and a member the
    // journal does not know.
    const QByteArray document = R"([ {"updatedAt": 100, "extra": [1, 2], "recordID": "r-1",
        "entity": "goal", "id": "0f0e0d0c-0b0a-4908-8706-050403020100"} ])";
    prefs().setBytes(kJournalKey, document);

    const auto records = load();

    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, QUuid::fromString(QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100")));
    EXPECT_EQ(records[0].entity, "goal");
    EXPECT_EQ(records[0].recordID, "r-1");
    EXPECT_EQ(records[0].updatedAt, Instants::fromSecondsSinceReferenceDate(100).value());
    EXPECT_FALSE(prefs().contains(kCorruptKey));
}

class UnreadableJournal : public SyncDeletionStoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableJournal, IsSetAsideByteForByteAndTheNextAddStartsAFreshJournal)
{
    const QByteArray damaged(GetParam());
    // Read a good journal first so a stale decoded copy would show.
    journal().add(QStringLiteral("transaction"), uuid(1), at(1));
    ASSERT_EQ(load().size(), 1u);
    // Written straight to the preferences, behind the store's back, so the store has to see the
    // change by itself.
    prefs().setBytes(kJournalKey, damaged);

    // The read itself does the work: it finds the document unreadable, moves its bytes to the
    // corrupt key, drops the journal key and reports nothing pending.
    const auto pending = journal().page(at(1000), 0, 100);

    EXPECT_THAT(pending, IsEmpty());
    EXPECT_EQ(prefs().bytes(kCorruptKey), damaged);
    EXPECT_FALSE(prefs().contains(kJournalKey));

    journal().add(QStringLiteral("budget"), uuid(2), at(2));
    EXPECT_THAT(recordIDs(load()), ElementsAre(uuid(2)));
    EXPECT_EQ(prefs().bytes(kCorruptKey), damaged) << "the corrupt copy is never read back or replaced by a good journal";
}

// One bad entry condemns the whole document, so the cases range from text that is no JSON to a
// single field of the wrong type. 1e300 is a valid JSON number but no instant can hold it, and the
// byte \xff is not valid UTF-8. The tests are named by index because the documents contain
// characters that test names may not.
INSTANTIATE_TEST_SUITE_P(
    Documents, UnreadableJournal,
    ::testing::Values("", "not json", "{}", "[1]", "[[]]", "null",
                      // complete entry followed by trailing text
                      R"([{"id":"00000000-0000-4000-8000-000000000001","entity":"transaction","recordID":"x","updatedAt":1}] x)",
                      R"([{"id":"00000000-0000-4000-8000-000000000001","entity":"transaction","recordID":"x"}])",
                      R"([{"id":"00000000-0000-4000-8000-000000000001","entity":"transaction","recordID":"x","updatedAt":"1"}])",
                      R"([{"id":"00000000-0000-4000-8000-000000000001","entity":"transaction","recordID":7,"updatedAt":1}])",
                      R"([{"id":"00000000-0000-4000-8000-000000000001","entity":null,"recordID":"x","updatedAt":1}])",
                      R"([{"id":"not-a-uuid","entity":"transaction","recordID":"x","updatedAt":1}])",
                      R"([{"id":"00000000-0000-4000-8000-000000000001","entity":"transaction","recordID":"x","updatedAt":1e300}])",
                      "[{\"id\":\"00000000-0000-4000-8000-000000000001\",\"entity\":\"\xff\",\"recordID\":\"x\",\"updatedAt\":1}]"),
    [](const auto& info) { return "document" + std::to_string(info.index); });

// The journal as it was read from a tree of the whole document.
std::optional<std::vector<SyncDeletionRecord>> readThroughTree(const QByteArray& bytes)
{
    // With exceptions turned off, a syntax error gives a discarded value. That is not an array
    // either, so the next check covers broken text and wrong top-level types together.
    const auto document = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!document.is_array())
        return std::nullopt;
    std::vector<SyncDeletionRecord> records;
    for (const auto& element : document) {
        // A single element of the wrong kind gives up the whole document instead of skipping that
        // element, which is the behaviour expected of the store.
        if (!element.is_object())
            return std::nullopt;
        // A missing member and one that is not a string give the same empty result, so the check
        // below need not tell them apart.
        const auto text = [&](const char* name) -> std::optional<QString> {
            const auto it = element.find(name);
            if (it == element.end() || !it->is_string())
                return std::nullopt;
            return QString::fromStdString(it->get<std::string>());
        };
        const auto id = text("id"), entity = text("entity"), recordID = text("recordID");
        const auto time = element.find("updatedAt");
        // The id's form is checked before it is converted, because QUuid::fromString also accepts
        // an id in braces, which the journal must refuse.
        if (!id || !entity || !recordID || time == element.end() || !time->is_number() || !UuidText::isHyphenated(*id))
            return std::nullopt;
        // Being a number is not enough: a value such as 1e13 may lie beyond what an instant can
        // hold, and then the document is refused.
        const auto updatedAt = Instants::fromSecondsSinceReferenceDate(time->get<double>());
        if (!updatedAt)
            return std::nullopt;
        records.push_back(SyncDeletionRecord{QUuid::fromString(*id), *entity, *recordID, *updatedAt});
    }
    return records;
}

// Uses the tree reader above as the reference. No expected result is written by hand: for each
// document the store must accept, refuse and decode exactly as that reader does.
TEST_F(SyncDeletionStoreTest, ReadsEveryDocumentAsATreeOfItDoes)
{
    // These two fragments together make one valid entry. Members appended after them repeat a key
    // or add an unknown one, and swapping them changes the key order.
    const QByteArray id = R"("id":"00000000-0000-4000-8000-000000000001")";
    const QByteArray rest = R"("entity":"transaction","recordID":"x","updatedAt":1)";
    const std::vector<QByteArray> documents = {
        "[]", " [ ] ", "[{}]", "[[]]", "[null]", "[1]", R"(["x"])", "{}", "1", R"("[]")", "[]x", "[", "[{" + id + "," + rest + "}",
        "[{" + id + "," + rest + "}]",
        "[{" + id + "," + rest + "},{" + rest + "," + id + R"(,"more":{"id":1,"updatedAt":"no","x":[{"entity":null}]}}])",
        // A repeated key's last value counts.
        "[{" + id + "," + rest + R"(,"id":"00000000-0000-4000-8000-000000000002"}])",
        "[{" + id + "," + rest + R"(,"updatedAt":"1"}])",
        "[{" + id + "," + rest + R"(,"updatedAt":{"a":1}}])",
        "[{" + id + "," + rest + R"(,"entity":[]}])",
        "[{" + id + R"(,"entity":{},"recordID":"x","updatedAt":1,"entity":"budget"}])",
        "[{" + id + R"(,"entity":"budget","recordID":null,"updatedAt":true,"recordID":"y","updatedAt":-5.5e3}])",
        // Times as every kind of number, and ones no instant holds.
        "[{" + id + R"(,"entity":"budget","recordID":"y","updatedAt":18446744073709551615}])",
        "[{" + id + R"(,"entity":"budget","recordID":"y","updatedAt":-9223372036854775808}])",
        "[{" + id + R"(,"entity":"budget","recordID":"y","updatedAt":1e13}])",
        "[{" + id + R"(,"entity":"budget","recordID":"y","updatedAt":1e400}])",
        "[{" + id + R"(,"entity":"budget","recordID":"y","updatedAt":-0.0}])",
        // Ids: lower case, braces, one digit short.
        R"([{"id":"0f0e0d0c-0b0a-4908-8706-050403020100","entity":"e","recordID":"r","updatedAt":0}])",
        R"([{"id":"{0f0e0d0c-0b0a-4908-8706-050403020100}","entity":"e","recordID":"r","updatedAt":0}])",
        R"([{"id":"0f0e0d0c-0b0a-4908-8706-05040302010","entity":"e","recordID":"r","updatedAt":0}])",
        // Escapes and UTF-8 in texts, invalid UTF-8, and a value nested deeper than any entry.
        "[{" + id + R"(,"entity":"\u0442\"\\","recordID":"\ud83d\ude00 é","updatedAt":2}])",
        "[{" + id + ",\"entity\":\"\xff\",\"recordID\":\"x\",\"updatedAt\":1}]",
        "[{" + id + "," + rest + ",\"deep\":" + QByteArray(300, '[') + QByteArray(300, ']') + "}]",
    };
    // Clearing for each document matters: a corrupt copy left by the previous one could otherwise
    // hide a document that was not set aside, or fail one that was read correctly.
    for (const QByteArray& document : documents) {
        prefs().clear();
        prefs().setBytes(kJournalKey, document);
        // The store sets a bad document aside while reading it, so the corrupt key may only be
        // checked after this call.
        const std::vector<SyncDeletionRecord> read = load();
        const auto expected = readThroughTree(document);
        // An accepted "[]" and a refused document both read as empty. The corrupt key tells them
        // apart: absent for the first, holding the same bytes for the second.
        if (expected) {
            EXPECT_EQ(read, *expected) << document.toStdString();
            EXPECT_FALSE(prefs().contains(kCorruptKey)) << document.toStdString();
        } else {
            EXPECT_THAT(read, IsEmpty()) << document.toStdString();
            EXPECT_EQ(prefs().bytes(kCorruptKey), document) << document.toStdString();
        }
    }
}

TEST_F(SyncDeletionStoreTest, AJournalKeyHoldingAnotherTypeReadsEmptyAndIsClearedByRemove)
{
    // The text would be a valid empty journal, but it is stored as a string and not as bytes. It
    // counts as no journal at all, so there is nothing to set aside.
    prefs().setString(kJournalKey, QStringLiteral("[]"));

    EXPECT_THAT(load(), IsEmpty());
    EXPECT_FALSE(prefs().contains(kCorruptKey));

    // The pair matches nothing, yet the key goes: the journal is empty after the call, and an
    // empty journal is stored as no key.
    journal().remove(QStringLiteral("transaction"), uuid(1), at(1));
    EXPECT_FALSE(prefs().contains(kJournalKey));
}

TEST_F(SyncDeletionStoreTest, PagesPendingEntriesInTimeOrderKeepingJournalOrderForEqualTimes)
{
    // Five deletions share each second, added out of time order.
    for (int i = 0; i < 250; ++i)
        journal().add(QStringLiteral("transaction"), uuid(i), at(1000 + i % 50));

    std::vector<QString> seen;
    // Pages of 100 over 250 entries give 100, 100 and 50. An offset at the end, 250, or far past
    // it, 900, gives an empty page and no error.
    for (const auto& [offset, expected] : std::vector<std::pair<int, std::size_t>>{{0, 100}, {100, 100}, {200, 50}, {250, 0}, {900, 0}}) {
        const auto page = journal().page(at(5000), offset, 100);
        EXPECT_EQ(page.size(), expected) << "offset " << offset;
        for (const auto& r : page)
            seen.push_back(r.recordID);
    }
    // Builds the order by hand: second 0 holds entries 0, 50, 100, 150 and 200 in the order they
    // were added, then second 1 holds 1, 51, 101 and so on.
    std::vector<QString> expected;
    for (int second = 0; second < 50; ++second) {
        for (int i = second; i < 250; i += 50)
            expected.push_back(uuid(i));
    }
    EXPECT_EQ(seen, expected);

    // A negative offset and a limit of zero or less yield an empty page.
    EXPECT_THAT(journal().page(at(5000), -1, 100), IsEmpty());
    EXPECT_THAT(journal().page(at(5000), 0, 0), IsEmpty());
    EXPECT_THAT(journal().page(at(5000), 0, -5), IsEmpty());
    // Offset plus limit would overflow a 64-bit integer here. The page must still stop at the end
    // of the journal, 250 - 240 = 10 entries.
    EXPECT_EQ(journal().page(at(5000), 240, std::numeric_limits<std::int64_t>::max()).size(), 10u);
    // `through` is inclusive: entries made after it are left for a later run.
    EXPECT_EQ(journal().page(at(1009), 0, 100).size(), 50u);
    // The earliest entries are at second 1000, so this bound leaves none. The bound 1009 above
    // covers ten seconds with five entries each, hence 50.
    EXPECT_THAT(journal().page(at(999), 0, 100), IsEmpty());
    EXPECT_EQ(load().size(), 250u) << "reading pages does not change the journal";
}

TEST_F(SyncDeletionStoreTest, PagesSortStablyAndSkipEntriesThatCannotBePushed)
{
    // Stored out of time order, with ties and with entries only a damaged or older writer would leave.
    save({entry(QStringLiteral("transaction"), uuid(1), at(30)),
          entry(QStringLiteral("budget"), uuid(2), at(10)),
          entry(QStringLiteral("account"), uuid(3), at(5)),
          entry(QStringLiteral("category"), uuid(4), at(30)),
          entry(QStringLiteral("transaction"), QStringLiteral("short"), at(5)),
          entry(QStringLiteral("budget"), uuid(5), at(10)),
          entry(QStringLiteral("category"), uuid(6), at(40))});

    // Up to second 30 the valid entries are 2 and 5 at 10, then 1 and 4 at 30, with ties in stored
    // order. Entries 3 and "short" are earlier than all of these but cannot be pushed, and 6 is
    // too late.
    EXPECT_THAT(recordIDs(journal().page(at(30), 0, 100)), ElementsAre(uuid(2), uuid(5), uuid(1), uuid(4)));
    // The offset counts only entries that can be pushed. Of 2, 5, 1, 4, 6 it skips three and takes
    // 4 and 6. Counting the two invalid ones would shift every page.
    EXPECT_THAT(recordIDs(journal().page(at(100), 3, 2)), ElementsAre(uuid(4), uuid(6)));
    EXPECT_EQ(load().size(), 7u) << "entries that are never pushed stay stored";
}

TEST_F(SyncDeletionStoreTest, RemoveDropsOnlyTheExactPairUpToTheBound)
{
    journal().add(QStringLiteral("transaction"), uuid(1), at(100));
    journal().add(QStringLiteral("category"), uuid(2), at(100));
    journal().add(QStringLiteral("budget"), QStringLiteral("ABCDEF00-0000-4000-8000-000000000003"), at(100));

    // None of these four may remove anything: the bound is one second before the entry, the entity
    // differs, the record id differs in letter case, and the entity differs again.
    journal().remove(QStringLiteral("transaction"), uuid(1), at(99));
    journal().remove(QStringLiteral("budget"), uuid(1), at(500));
    journal().remove(QStringLiteral("budget"), QStringLiteral("abcdef00-0000-4000-8000-000000000003"), at(500));
    journal().remove(QStringLiteral("goal"), uuid(2), at(500));
    EXPECT_EQ(load().size(), 3u);

    // The bound includes its own second, so an entry made at 100 goes with a bound of 100 as well
    // as with 101. An entry newer than the bound stays, which keeps a deletion made after a push
    // began.
    journal().remove(QStringLiteral("transaction"), uuid(1), at(100));
    journal().remove(QStringLiteral("category"), uuid(2), at(101));
    EXPECT_THAT(recordIDs(load()), ElementsAre(QStringLiteral("ABCDEF00-0000-4000-8000-000000000003")));

    journal().remove(QStringLiteral("budget"), QStringLiteral("ABCDEF00-0000-4000-8000-000000000003"), at(100));
    EXPECT_THAT(load(), IsEmpty());
    EXPECT_FALSE(prefs().contains(kJournalKey)) << "an emptied journal removes its key rather than storing []";
}

TEST_F(SyncDeletionStoreTest, KeepsEveryEntryIntactWhenOthersAreDroppedOrAdded)
{
    // Quote, backslash, newline, a control character, Cyrillic and an emoji each need correct
    // escaping or encoding to survive a rewrite. Such texts are stored through save(), since add()
    // would refuse them.
    const QString odd = QStringLiteral("go\"al\\\n\x01 ключ 🙂");
    save({entry(odd, QStringLiteral("a"), at(1)),
          entry(QStringLiteral("transaction"), uuid(1), at(2)),
          entry(QStringLiteral("budget"), odd, at(3)),
          entry(QStringLiteral("category"), uuid(2), at(4))});
    const auto before = load();

    // Drops an entry from the middle, appends one, then drops the former last one, so the
    // untouched entries are carried through three rewrites.
    journal().remove(QStringLiteral("transaction"), uuid(1), at(2));
    journal().add(QStringLiteral("category"), uuid(3), at(5));
    journal().remove(QStringLiteral("category"), uuid(2), at(4));
    // Read the stored bytes afresh rather than the copy kept since the last write.
    prefs().setString(LedgerSelection::scopeKey, kScope);
    // The result is not used. The call only makes the store turn to the other scope's key before
    // the scope is taken away again.
    load();
    prefs().remove(LedgerSelection::scopeKey);
    const auto after = load();

    ASSERT_EQ(after.size(), 3u);
    // Of the four stored entries the second and fourth were removed, so the old first and third
    // come first, followed by the one added since.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(after[2].recordID, uuid(3));
    EXPECT_EQ(after[2].updatedAt, at(5));
}

TEST_F(SyncDeletionStoreTest, RemoveRewritesAForeignDocumentInTheWrittenForm)
{
    prefs().setBytes(kJournalKey, R"([{"recordID":"r","entity":"goal","updatedAt":5,"id":"0f0e0d0c-0b0a-4908-8706-050403020100"}])");

    // No entry matches, but the document is still written again: members in a fixed order, the id
    // in upper case, and the whole-number time kept as 5.
    journal().remove(QStringLiteral("transaction"), uuid(1), at(500));

    EXPECT_EQ(prefs().bytes(kJournalKey).value(),
              QByteArray(R"([{"id":"0F0E0D0C-0B0A-4908-8706-050403020100","entity":"goal","recordID":"r","updatedAt":5}])"));
}

TEST_F(SyncDeletionStoreTest, EachLedgerScopeKeepsAJournalOfItsOwn)
{
    // Built from whole microseconds, so the expected instant is exact and has not passed through a
    // double before being compared.
    const Instant precise = Instants::fromMicros(Instants::kReferenceOffsetMicros + 760000000123456);
    journal().add(QStringLiteral("transaction"), uuid(1), precise);
    // The same store object follows the selection from here on. No new store is made, and the
    // first journal stays under its own key.
    prefs().setString(LedgerSelection::scopeKey, kScope);
    journal().add(QStringLiteral("transaction"), uuid(2), at(2));
    // Planted to show that emptying this scope's journal leaves its corrupt copy alone.
    prefs().setBytes(kCorruptKey + ".ledger." + kScope, "kept");

    EXPECT_TRUE(prefs().contains(kJournalKey));
    EXPECT_TRUE(prefs().contains(kJournalKey + ".ledger." + kScope));
    EXPECT_THAT(recordIDs(journal().page(at(10), 0, 100)), ElementsAre(uuid(2)));

    // This removes the scope's only entry, so its key must disappear while the journal without a
    // scope keeps its own.
    journal().remove(QStringLiteral("transaction"), uuid(2), at(2));
    prefs().setString(LedgerSelection::scopeKey, QString());

    const auto personal = load();
    ASSERT_EQ(personal.size(), 1u);
    EXPECT_EQ(personal[0].recordID, uuid(1));
    EXPECT_EQ(personal[0].updatedAt, precise) << "times keep their microseconds through the stored form";
    EXPECT_FALSE(prefs().contains(kJournalKey + ".ledger." + kScope));
    EXPECT_EQ(prefs().bytes(kCorruptKey + ".ledger." + kScope), QByteArray("kept"));
    EXPECT_FALSE(prefs().contains(kCorruptKey));
}

} // namespace

// Runs on a preferences file of its own, because the standard preferences must not be left
// refusing writes. The local store hides the shared journal() helper.
TEST(SyncDeletionJournalWrites, AnAddThatCannotBeStoredSaysSoAndLeavesTheJournalAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
    Preferences failing(path);
    SyncDeletionStore journal(failing);
    ASSERT_TRUE(journal.add(QStringLiteral("transaction"), uuid(1), at(1)));

    // The file refuses every later write, as a full disk would; what was read stays readable.
    auto other = SqliteDatabase::open(path);
    // Triggers are part of the database file, so they also apply to the connection that the
    // preferences already hold open.
    other->exec("CREATE TRIGGER refuseInsert BEFORE INSERT ON preferences BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    other->exec("CREATE TRIGGER refuseDelete BEFORE DELETE ON preferences BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const bool stored = journal.add(QStringLiteral("budget"), uuid(2), at(2));
    // True means that no deletion was lost, not that an entry was written. A caller may go on to
    // delete its record on true and must keep it on false.
    const bool neverJournaled = journal.add(QStringLiteral("account"), uuid(3), at(3));
    // The refused budget entry must not show up here either, or the store would report a deletion
    // that is gone after a restart.
    const auto pending = journal.page(at(10), 0, 100);

    EXPECT_FALSE(stored);
    EXPECT_TRUE(neverJournaled) << "nothing to keep for an entity that is never journaled";
    EXPECT_THAT(recordIDs(pending), ElementsAre(uuid(1)));
}
