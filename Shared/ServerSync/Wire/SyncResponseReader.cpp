#include "Shared/ServerSync/Wire/SyncResponseReader.h"

#include "Shared/ServerSync/Wire/PlainJsonScanner.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncDocuments.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace SyncResponseReader {

namespace {

using namespace WireFields;

// Builds one payload's tree from the events inside it. Members are placed as the library's own
// tree builder places them, so a repeated key keeps its first place and its last value.
class PayloadTree {
public:
    void begin()
    {
        m_root = std::make_shared<WireJson>();
        m_open.clear();
    }
    // True when the value completes the payload.
    bool add(WireJson&& value)
    {
        place(std::move(value));
        return m_open.empty();
    }
    void open(WireJson::value_t kind)
    {
        WireJson* opened = place(WireJson(kind));
        // A payload's own object holds a record's dozen fields: room for them at once.
        if (m_open.empty() && opened->is_object())
            opened->get_ref<WireJson::object_t&>().reserve(16);
        m_open.push_back(opened);
    }
    void key(std::string& name)
    {
        auto& members = m_open.back()->get_ref<WireJson::object_t&>();
        m_member = &members.emplace(std::move(name), WireJson()).first->second;
    }
    // True when the container closed completes the payload.
    bool close()
    {
        m_open.pop_back();
        return m_open.empty();
    }
    std::shared_ptr<WireJson> take() { return std::move(m_root); }

private:
    WireJson* place(WireJson&& value)
    {
        if (m_open.empty()) {
            *m_root = std::move(value);
            return m_root.get();
        }
        WireJson& parent = *m_open.back();
        if (parent.is_array()) {
            auto& items = parent.get_ref<WireJson::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *m_member = std::move(value);
        return m_member;
    }

    std::shared_ptr<WireJson> m_root;
    // The containers not yet closed, innermost last. Each is the last value of its parent, and
    // nothing is added to a parent while a child is open, so the pointers stay valid.
    std::vector<WireJson*> m_open;
    WireJson* m_member = nullptr;
};

// Where the next value of the page goes.
enum class Slot { Other, Root, Cursor, Changes, ServerTime, HasMore, Change, Entity, Id, Deleted, UpdatedAt, Version, Sequence, Payload };

constexpr std::size_t kChangeFields = 6;

// The response object is depth 1, the "changes" array depth 2, a change depth 3; values not read
// are passed over, so deeper levels are only ever inside a payload.
class PageEvents final : public ServerCoding::WireEvents {
public:
    bool null() override { return value(WireJson()); }
    bool boolean(bool v) override { return value(WireJson(v)); }
    bool number_integer(number_integer_t v) override
    {
        // A payload's numbers are doubles, as in its text.
        return m_payloadFrom >= 0 ? value(WireJson(static_cast<double>(v))) : value(WireJson(v));
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        return m_payloadFrom >= 0 ? value(WireJson(static_cast<double>(v))) : value(WireJson(v));
    }
    bool number_float(number_float_t v, const string_t&) override { return value(WireJson(v)); }
    bool string(string_t& v) override { return m_skipFrom >= 0 || value(WireJson(v)); }
    // The text parser never reports binary values.
    bool binary(binary_t&) override { return value(WireJson()); }
    bool start_object(std::size_t) override { return start(WireJson::value_t::object); }
    bool start_array(std::size_t) override { return start(WireJson::value_t::array); }
    bool end_object() override { return end(); }
    bool end_array() override { return end(); }
    bool key(string_t& name) override
    {
        if (m_skipFrom >= 0)
            return true;
        if (m_payloadFrom >= 0)
            m_tree.key(name);
        else if (m_depth == 1)
            m_topSlot = topSlot(name);
        else if (m_depth == 3)
            m_changeSlot = changeSlot(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // Decodes what was read, as SyncResponse::fromJson would decode the page's tree.
    SyncResponse response()
    {
        expectObject(m_root, "a sync response");
        const qint64 cursor = requiredValue<qint64>(present(m_cursor), "cursor");
        WireJson shape = WireJson::object();
        if (m_changesShape)
            shape["changes"] = std::move(*m_changesShape);
        requiredArray<SyncChange>(shape, "changes");
        if (m_changesError)
            throw DecodingError(*m_changesError);
        return {cursor, std::move(m_changes), requiredValue<Instant>(present(m_serverTime), "serverTime"),
                optionalValue<bool>(present(m_hasMore), "hasMore")};
    }

private:
    static Slot topSlot(const std::string& name)
    {
        if (name == "changes")
            return Slot::Changes;
        if (name == "cursor")
            return Slot::Cursor;
        if (name == "serverTime")
            return Slot::ServerTime;
        if (name == "hasMore")
            return Slot::HasMore;
        return Slot::Other;
    }

    static Slot changeSlot(const std::string& name)
    {
        static constexpr std::array<std::pair<const char*, Slot>, 7> names{{{"entity", Slot::Entity},
                                                                           {"id", Slot::Id},
                                                                           {"deleted", Slot::Deleted},
                                                                           {"updatedAt", Slot::UpdatedAt},
                                                                           {"version", Slot::Version},
                                                                           {"sequence", Slot::Sequence},
                                                                           {"payload", Slot::Payload}}};
        for (const auto& [key, slot] : names) {
            if (name == key)
                return slot;
        }
        return Slot::Other;
    }

    static const WireJson* present(const std::optional<WireJson>& value)
    {
        return value && !value->is_null() ? &*value : nullptr;
    }

    Slot target() const
    {
        switch (m_depth) {
        case 0:
            return Slot::Root;
        case 1:
            return m_topSlot;
        case 2:
            return Slot::Change;
        default:
            return m_changeSlot;
        }
    }

    std::optional<WireJson>& field(Slot slot) { return m_fields[static_cast<std::size_t>(slot) - static_cast<std::size_t>(Slot::Entity)]; }

    // A scalar, or in place of an object or array read no further, an empty one of its kind: the
    // kind is all decoding looks at there.
    bool value(WireJson&& v)
    {
        if (m_skipFrom >= 0)
            return true;
        if (m_payloadFrom >= 0) {
            m_tree.add(std::move(v));
            return true;
        }
        const Slot slot = target();
        switch (slot) {
        case Slot::Other:
            break;
        case Slot::Root:
            m_root = std::move(v);
            break;
        case Slot::Cursor:
            m_cursor = std::move(v);
            break;
        case Slot::ServerTime:
            m_serverTime = std::move(v);
            break;
        case Slot::HasMore:
            m_hasMore = std::move(v);
            break;
        case Slot::Changes:
            // Of a repeated key the last value counts: what an earlier one held is dropped.
            m_changesShape = std::move(v);
            m_changes.clear();
            m_changesError.reset();
            break;
        case Slot::Change:
            refuse([&] { expectObject(v, "a change"); });
            break;
        case Slot::Payload:
            m_payload = std::make_shared<WireJson>(std::move(v));
            break;
        default:
            field(slot) = std::move(v);
            break;
        }
        return true;
    }

    bool start(WireJson::value_t kind)
    {
        if (m_skipFrom >= 0) {
            ++m_depth;
            return true;
        }
        if (m_payloadFrom >= 0) {
            m_tree.open(kind);
            ++m_depth;
            return true;
        }
        const bool isObject = kind == WireJson::value_t::object;
        const Slot slot = target();
        if (slot == Slot::Payload) {
            m_payloadFrom = m_depth++;
            m_tree.begin();
            m_tree.open(kind);
            return true;
        }
        const bool enters = (slot == Slot::Root && isObject) || (slot == Slot::Changes && !isObject) ||
                            (slot == Slot::Change && isObject && !m_changesError);
        value(WireJson(kind));
        if (slot == Slot::Change && enters) {
            m_fields = {};
            m_payload.reset();
            m_changeSlot = Slot::Other;
        }
        if (!enters)
            m_skipFrom = m_depth;
        ++m_depth;
        return true;
    }

    bool end()
    {
        --m_depth;
        if (m_skipFrom >= 0) {
            if (m_depth == m_skipFrom)
                m_skipFrom = -1;
            return true;
        }
        if (m_payloadFrom >= 0) {
            m_tree.close();
            if (m_depth == m_payloadFrom) {
                m_payload = m_tree.take();
                m_payloadFrom = -1;
            }
            return true;
        }
        if (m_depth == 2)
            endChange();
        return true;
    }

    void endChange()
    {
        refuse([&] {
            SyncChange change{requiredValue<QString>(present(field(Slot::Entity)), "entity"),
                              requiredValue<QString>(present(field(Slot::Id)), "id"),
                              requiredValue<bool>(present(field(Slot::Deleted)), "deleted"),
                              requiredValue<Instant>(present(field(Slot::UpdatedAt)), "updatedAt"),
                              optionalValue<qint64>(present(field(Slot::Version)), "version"),
                              optionalValue<qint64>(present(field(Slot::Sequence)), "sequence"),
                              std::nullopt};
            if (m_payload) {
                change.payload = ServerCoding::wireText(*m_payload);
                change.payloadTree = std::move(m_payload);
            }
            m_changes.push_back(std::move(change));
        });
    }

    // Decoding stops at the first change it refuses; the page fails with its text.
    template <class Read>
    void refuse(Read read)
    {
        if (m_changesError)
            return;
        try {
            read();
        } catch (const DecodingError& error) {
            m_changesError = error.what();
        }
    }

    int m_depth = 0;
    // The depth of the value being passed over, or of the payload being built; -1 when none.
    int m_skipFrom = -1;
    int m_payloadFrom = -1;
    Slot m_topSlot = Slot::Other;
    Slot m_changeSlot = Slot::Other;

    WireJson m_root;
    std::optional<WireJson> m_cursor;
    std::optional<WireJson> m_serverTime;
    std::optional<WireJson> m_hasMore;
    std::optional<WireJson> m_changesShape;
    std::vector<SyncChange> m_changes;
    std::optional<std::string> m_changesError;

    std::array<std::optional<WireJson>, kChangeFields> m_fields;
    std::shared_ptr<WireJson> m_payload;
    PayloadTree m_tree;
};

} // namespace

SyncResponse read(const QByteArray& bytes)
{
    {
        PageEvents events;
        if (PlainJsonScanner::scan(bytes, events))
            return events.response();
    }
    PageEvents events;
    std::string error;
    if (!ServerCoding::parseEvents(bytes, events, error))
        throw DecodingError(error);
    return events.response();
}

} // namespace SyncResponseReader
