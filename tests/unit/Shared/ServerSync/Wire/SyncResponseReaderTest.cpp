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
