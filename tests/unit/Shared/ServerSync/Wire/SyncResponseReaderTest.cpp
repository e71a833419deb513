#include "Shared/ServerSync/Wire/PulledPayload.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncDocuments.h"
#include "Shared/ServerSync/Wire/SyncResponseReader.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using Outcome = std::variant<std::string, SyncResponse>;

// The page decoded from its whole tree, each change's payload tree taken from there.
Outcome throughTree(const QByteArray& bytes)
{
    try {
        WireJson tree = ServerCoding::parse(bytes);
        SyncResponse response = SyncResponse::fromJson(tree);
        WireJson& changes = tree.at("changes");
        for (size_t i = 0; i < response.changes.size(); ++i) {
            const auto payload = changes[i].find("payload");
            if (payload == changes[i].end())
                continue;
            ServerCoding::numbersAsDoubles(*payload);
            response.changes[i].payloadTree = std::make_shared<const WireJson>(*payload);
        }
        return response;
    } catch (const DecodingError& error) {
        return error.what();
    }
}

Outcome streamed(const QByteArray& bytes)
{
    try {
        return SyncResponseReader::read(bytes);
    } catch (const DecodingError& error) {
        return error.what();
    }
}

// The dump tells an integer from a double and keeps the order of members.
std::string treeText(const std::shared_ptr<const WireJson>& tree)
{
    return tree ? tree->dump() : "(none)";
}

const std::string kTime = R"("serverTime":"2024-01-01T00:00:00Z")";
const std::string kChange = R"({"entity":"transaction","id":"A","deleted":false,"updatedAt":"2024-01-01T00:00:00.000Z")";

std::string page(const std::string& changes, const std::string& rest = "")
{
    return R"({"cursor":7,"changes":)" + changes + "," + kTime + rest + "}";
}

} // namespace

TEST(SyncResponseReader, ReadsEveryPageAsDecodingItsTreeDoes)
{
    using Pages = std::vector<std::pair<const char*, std::string>>;
    const Pages readable = {
        {"changes of every shape",
         page("[" + kChange + R"(,"sequence":3,"version":2,"payload":{"b":[1,-0,-0.0,2.5,1E+2,-1.5e-3,{"z":null,"a":true}],"a":"é😀","n":9007199254740993,"u":18446744073709551615}},)" +
              kChange + R"(,"payload":null},)" + kChange + "}," + kChange + R"(,"payload":"text"},)" + kChange + R"(,"payload":[1,{"k":2}]}])",
              R"(,"hasMore":true)")},
        {"no changes, hasMore false", page("[]", R"(,"hasMore":false)")},
        {"a raw DEL", page("[" + kChange + ",\"payload\":\"\x7f\"}]")},
        {"a number too small for a double", page("[" + kChange + ",\"payload\":1e-400}]")},
        {"a byte order mark", "\xEF\xBB\xBF" + page("[]")},
        {"escapes and spaces", " \t\r\n" + page("[ " + kChange + R"( , "payload" : { "a\n" : "\"\u00e9\ud83d\ude00\/" , "b" : [ 1e-400 , 123456789012345678 ] } } ])") + "\n"},
        {"keys in any order", R"({"serverTime":"2024-01-01T00:00:00+03:00","hasMore":null,"changes":[{"payload":{"x":1},"updatedAt":"2024-01-01T00:00:00Z","deleted":true,"id":"B","entity":"category"}],"cursor":5.0})"},
        {"unknown keys holding look-alikes",
         R"({"extra":{"changes":5,"cursor":[{"entity":1}]},"cursor":1,"changes":[)" + kChange +
             R"(,"note":{"payload":{"entity":2},"id":[]},"payload":{"p":{"payload":1}}}],)" + kTime + R"(,"more":[[],{}]})"},
        {"repeated keys, last value wins",
         R"({"cursor":"x","cursor":1,"changes":[1],"changes":[)" + kChange + R"(,"id":"Z","payload":{"a":1,"b":2,"a":3},"payload":{"c":4}}],)" + kTime + "}"},
        {"repeated changes key, the first valid", R"({"cursor":1,"changes":[)" + kChange + "}],\"changes\":[]," + kTime + "}"},
        {"integral cursor beyond 2^63", R"({"cursor":9223372036854775807,"changes":[],)" + kTime + "}"},
    };
    const Pages refused = {
        {"syntax error", page("[" + kChange + R"(,"payload":{"a":}}])")},
        {"text after the value", page("[]") + " x"},
        {"empty text", ""},
        {"nested too deeply", page("[" + kChange + R"(,"payload":)" + std::string(300, '[') + std::string(300, ']') + "}]")},
        {"number out of range in a payload", page("[" + kChange + R"(,"payload":{"a":1e400}}])")},
        {"invalid UTF-8", page("[" + kChange + ",\"payload\":\"\xC3\x28\"}]")},
        {"root array", "[]"},
        {"root number", "5"},
        {"cursor missing and a bad change", R"({"changes":[{"entity":1}],)" + kTime + "}"},
        {"cursor an object", R"({"cursor":{"a":1},"changes":[],)" + kTime + "}"},
        {"cursor beyond 2^63", R"({"cursor":9223372036854775808,"changes":[],)" + kTime + "}"},
        {"cursor fractional", R"({"cursor":1.5,"changes":[],)" + kTime + "}"},
        {"changes missing", R"({"cursor":1,)" + kTime + "}"},
        {"changes null", page("null")},
        {"changes an object", page(R"({"entity":"x"})")},
        {"changes a string", page(R"("[]")")},
        {"changes valid, then repeated invalid", R"({"cursor":1,"changes":[)" + kChange + "}],\"changes\":[1]," + kTime + "}"},
        {"a change that is an array, after a good one", page("[" + kChange + "},[1,2]]")},
        {"a change that is null", page("[null]")},
        {"two bad changes: the first counts", page(R"([{"entity":"x","id":"1","deleted":false,"updatedAt":"soon"},{"id":"2"}])")},
        {"a bad change before a missing serverTime", R"({"cursor":1,"changes":[{"entity":"x"}]})"},
        {"entity an object", page(R"([{"entity":{},"id":"1","deleted":false,"updatedAt":"2024-01-01T00:00:00Z"}])")},
        {"id null", page(R"([{"entity":"x","id":null,"deleted":false,"updatedAt":"2024-01-01T00:00:00Z"}])")},
        {"deleted a string", page(R"([{"entity":"x","id":"1","deleted":"no","updatedAt":"2024-01-01T00:00:00Z"}])")},
        {"updatedAt missing", page(R"([{"entity":"x","id":"1","deleted":false}])")},
        {"version fractional", page("[" + kChange + R"(,"version":1.5}])")},
        {"sequence a string", page("[" + kChange + R"(,"sequence":"1"}])")},
        {"sequence an array", page("[" + kChange + R"(,"sequence":[]}])")},
        {"serverTime a number", R"({"cursor":1,"changes":[],"serverTime":5})"},
        {"serverTime not a date", R"({"cursor":1,"changes":[],"serverTime":"2024-01-01"})"},
        {"hasMore a string", page("[]", R"(,"hasMore":"yes")")},
    };
    for (const auto& [pages, reads] : {std::pair{&readable, true}, std::pair{&refused, false}}) {
        for (const auto& [name, text] : *pages) {
            const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
            const Outcome expected = throughTree(bytes);
            const Outcome actual = streamed(bytes);
            ASSERT_EQ(std::holds_alternative<SyncResponse>(expected), reads)
                << name << ": " << (reads ? std::get<std::string>(expected) : "");
            ASSERT_EQ(actual.index(), expected.index()) << name;
            if (const auto* error = std::get_if<std::string>(&expected)) {
                EXPECT_EQ(std::get<std::string>(actual), *error) << name;
                continue;
            }
            const SyncResponse& want = std::get<SyncResponse>(expected);
            const SyncResponse& got = std::get<SyncResponse>(actual);
            EXPECT_EQ(got, want) << name;
            for (size_t i = 0; i < std::min(got.changes.size(), want.changes.size()); ++i)
                EXPECT_EQ(treeText(got.changes[i].payloadTree), treeText(want.changes[i].payloadTree)) << name << ", change " << i;
        }
    }
    // The table's first page is read in full.
    EXPECT_EQ(std::get<SyncResponse>(streamed(QByteArray::fromStdString(readable[0].second))).changes.size(), 5u);
}

namespace {

// Each text as the payload of a transaction change, and again as the whole page, read straight
// and through the tree: the fast parser takes plain and escaped text, numbers of every form and
// deep nesting, and leaves the rest to the library, so that both agree in every case.
std::vector<std::string> valuesOfEveryForm()
{
    return {
        // Read by the fast parser.
        R"({"amount":12.34,"note":"","n":null,"t":true,"f":false})",
        " [ 0 , -0 , -0.0 , 1 , -1 , 999999999999999999 , -999999999999999999 , 0.1 , 2.5e3 , 1E+2 , -1.5e-3 , 1e308 ] ",
        R"({"ключ":"значение","é":"😀","€":"ࠀ","":"","~":" !#[]{}:,/"})",
        R"("text")",
        "{}",
        "[[],{},[{}]]",
        "\"\x7f\"",
        R"(["a\nb","\u0000\t\/\b\f\r","\ud83d\ude00"])",
        R"({"k\"":1,"k\"":2})",
        "[1234567890123456789]",
        "[9223372036854775807,9223372036854775808,-9223372036854775808]",
        "[18446744073709551615]",
        "[1e-400,4.9e-324,2.2250738585072011e-308,123456789012345678901234567890.5]",
        std::string(250, '[') + std::string(250, ']'),
        std::string(256, '[') + std::string(256, ']'),
        // Left to the library, which reads them.
        "[18446744073709551616,-9223372036854775809]",
        "\xEF\xBB\xBF[]",
        // Refused by both.
        "[1e400]",
        "",
        "   ",
        "[1,]",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[1e]",
        "[+1]",
        "[tru]",
        "[nul]",
        "[1] x",
        "[1][2]",
        "{1:2}",
        "[\"a\x01\"]",
        "[\"a\tb\"]",
        "[\"\xC3\x28\"]",
        "[\"\xC0\xAF\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xE2\x82\"]",
        R"(["\ud800"])",
        R"(["\udc00"])",
        R"(["\ud800\u0041"])",
        R"(["\x"])",
        "[\"open",
        std::string(1, '\0'),
        std::string(257, '[') + std::string(257, ']'),
    };
}

void expectSameOutcome(const QByteArray& bytes, const std::string& name)
{
    const Outcome expected = throughTree(bytes);
    const Outcome actual = streamed(bytes);
    ASSERT_EQ(actual.index(), expected.index()) << name;
    if (const auto* error = std::get_if<std::string>(&expected)) {
        EXPECT_EQ(std::get<std::string>(actual), *error) << name;
        return;
    }
    const SyncResponse& want = std::get<SyncResponse>(expected);
    const SyncResponse& got = std::get<SyncResponse>(actual);
    EXPECT_EQ(got, want) << name;
    ASSERT_EQ(got.changes.size(), want.changes.size()) << name;
    for (size_t i = 0; i < got.changes.size(); ++i)
        EXPECT_EQ(treeText(got.changes[i].payloadTree), treeText(want.changes[i].payloadTree)) << name << ", change " << i;
}

QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

TEST(SyncResponseReader, ReadsValuesOfEveryFormAsTheTreeDoes)
{
    for (const std::string& value : valuesOfEveryForm()) {
        expectSameOutcome(bytesOf(page("[" + kChange + ",\"payload\":" + value + "}]")), "payload " + value);
        expectSameOutcome(bytesOf(value), "page " + value);
    }
    // A page whose nesting reaches the limit exactly is read; one level more is refused.
    const std::string deepest = std::string(253, '[') + std::string(253, ']');
    ASSERT_EQ(throughTree(bytesOf(page("[" + kChange + ",\"payload\":" + deepest + "}]"))).index(), 1u);
    ASSERT_EQ(throughTree(bytesOf(page("[" + kChange + ",\"payload\":[" + deepest + "]}]"))).index(), 0u);
    for (const std::string& value : {deepest, "[" + deepest + "]"})
        expectSameOutcome(bytesOf(page("[" + kChange + ",\"payload\":" + value + "}]")), "nesting " + std::to_string(value.size() / 2));
}

namespace {

using Read = std::variant<std::string, std::pair<std::string, std::optional<QByteArray>>>;

// What applying a change reads of its payload, as a comparable value: the refusal, or the typed
// payload's fields written out with the extras kept.
template <class P>
Read readOf(const PulledPayload& pulled)
{
    if (const std::string* refusal = pulled.refusal())
        return *refusal;
    const TypedPayload<P>* typed = pulled.typed<P>();
    if (!typed)
        return std::string("(another type)");
    std::string fields;
    try {
        fields = ServerCoding::dump(typed->typed.toJson());
    } catch (const EncodingError& error) {
        fields = error.what();
    }
    return std::pair{fields, typed->extras};
}

std::string describe(const Read& read)
{
    if (const auto* refusal = std::get_if<std::string>(&read))
        return "refused: " + *refusal;
    const auto& [fields, extras] = std::get<1>(read);
    return fields + " + " + (extras ? extras->toStdString() : "(no extras)");
}

} // namespace

TEST(SyncResponseReader, ReadsPayloadsForApplyingAsTheirTreesRead)
{
    struct Case {
        const char* entity;
        std::string payload;
    };
    const std::string transaction =
        R"("amount":5,"date":"2024-05-01T10:00:00.000Z","note":"n","categoryName":"Продукты","categoryIcon":"cart.fill","categoryEmoji":"","categoryColorName":"auto","isBalanceAdjustment":false,"kindRawValue":"expense")";
    const std::vector<Case> cases = {
        {"transaction", "{" + transaction + "}"},
        {"transaction", "{" + transaction + R"(,"accountId":"a","currency":null,"z":{"b":2,"a":1,"b":[1,{"y":"\u00e9\n","x":-0}]},"n":9007199254740993,"amount":7.25})"},
        {"transaction", "{" + transaction + R"(,"amount":"5"})"},
        {"transaction", "{" + transaction + R"(,"date":"2024-05-01"})"},
        {"transaction", "{" + transaction + R"(,"note":null})"},
        {"transaction", R"({"amount":1})"},
        {"transaction", "[1]"},
        {"transaction", "null"},
        {"transaction", R"("text")"},
        {"category", R"({"name":"Дом","icon":"house.fill","emoji":"🏠","colorName":"blue","kindRawValue":"income","createdAt":"2024-01-01T03:00:00+03:00","ключ":"значение"})"},
        {"category", R"({"name":"Дом","icon":"house.fill","emoji":"","colorName":"blue","kindRawValue":"income","createdAt":5})"},
        {"budget", R"({"categoryName":"Дом","categoryIcon":"house.fill","categoryEmoji":"","limit":1e3,"monthStart":"2024-05-01T00:00:00Z","limit":2500})"},
        {"account", R"({"name":"Карта","sortOrder":9007199254740993,"isArchived":true,"limit":[1,-0,18446744073709551615]})"},
        {"account", R"({"sortOrder":1.5})"},
        {"account", R"({"sortOrder":9223372036854775807})"},
        {"account", R"({"sortOrder":-9223372036854775808,"createdAt":null})"},
        {"account", R"({"isArchived":"yes"})"},
        {"account", "{}"},
        {"transfer", R"({"fromAccountId":"a","toAccountId":"b","amount":10,"toAmount":null,"date":"2024-01-01T00:00:00.5Z","note":"\"x\""})"},
        {"rate", R"({"from":"usd","to":"rub","rate":"92.5","date":"2024-01-01T00:00:00Z","source":"bank"})"},
        {"rate", R"({"rate":92.5})"},
        // Applying names the entity by its decoded text, which leaves out a leading byte order mark.
        {"\xEF\xBB\xBFrate", R"({"rate":"1"})"},
    };
    for (const Case& c : cases) {
        for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF")}) {
            // With a byte order mark the page is read by the library's parser instead.
            const std::string text = prefix + page(std::string(R"([{"entity":")") + c.entity +
                                                   R"(","id":"1","deleted":false,"updatedAt":"2024-01-01T00:00:00Z","payload":)" + c.payload + "}]");
            const std::string name = std::string(c.entity) + " " + c.payload + (prefix.empty() ? "" : " after a byte order mark");
            const SyncResponse trees = SyncResponseReader::read(bytesOf(text));
            const SyncResponse typed = SyncResponseReader::read(bytesOf(text), SyncResponseReader::Payloads::typed);
            ASSERT_EQ(typed, trees) << name;
            ASSERT_EQ(trees.changes.size(), 1u) << name;
            ASSERT_TRUE(trees.changes[0].payloadTree) << name;
            EXPECT_FALSE(typed.changes[0].payloadTree) << name;
            ASSERT_TRUE(typed.changes[0].pulled) << name;
            withPayloadType(QString::fromUtf8(c.entity), [&]<class P>() {
                const Read want = readOf<P>(PulledPayload::fromTree<P>(*trees.changes[0].payloadTree));
                EXPECT_EQ(describe(readOf<P>(*typed.changes[0].pulled)), describe(want)) << name;
                EXPECT_EQ(describe(readOf<P>(PulledPayload::fromText<P>(*trees.changes[0].payload))), describe(want)) << name;
            });
        }
    }
}

TEST(SyncResponseReader, KeepsPayloadsOfOtherEntitiesAsTextOnly)
{
    const std::string text =
        page(R"([{"entity":"goal","id":"g","deleted":false,"updatedAt":"2024-01-01T00:00:00Z","payload":{"b":1,"a":[true]}},)"
             R"({"entity":"transaction","id":"t","deleted":true,"updatedAt":"2024-01-01T00:00:00Z"}])");

    const SyncResponse typed = SyncResponseReader::read(bytesOf(text), SyncResponseReader::Payloads::typed);

    ASSERT_EQ(typed.changes.size(), 2u);
    EXPECT_EQ(typed.changes[0].payload, QByteArray(R"({"a":[true],"b":1.0})"));
    EXPECT_FALSE(typed.changes[0].pulled);
    EXPECT_FALSE(typed.changes[1].payload);
    EXPECT_FALSE(typed.changes[1].pulled);
}
