#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>

class RecordContext;
struct EntityDescription;

// Base of every persistent record. A record belongs to at most one context; writes through the
// setters of a record that is in a context are tracked and saved automatically.
class Record : public std::enable_shared_from_this<Record> {
public:
    Record() = default;
    virtual ~Record() = default;
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    virtual const EntityDescription& entity() const = 0;

    RecordContext* context() const { return m_context; }
    // True once the record was deleted from its context.
    bool isDeleted() const { return m_deleted; }
    // The record's row in its store; 0 until it was first written.
    std::int64_t storeRowId() const { return m_rowId; }

protected:
    // Stores `value` and reports the change when it differs.
    template <class V, class U>
    void assign(V& slot, U&& value)
    {
        if (slot == value)
            return;
        slot = std::forward<U>(value);
        didChange();
    }

    void didChange();

private:
    friend class RecordContext;
    RecordContext* m_context = nullptr;
    std::int64_t m_rowId = 0;
    bool m_pending = false;
    bool m_deleted = false;
    bool m_changedThisTurn = false;
};

// Gives the store access to a record's stored data.
struct EntityAccess {
    template <class R>
    static auto& data(R& record)
    {
        return record.m;
    }
    template <class R>
    static const auto& data(const R& record)
    {
        return record.m;
    }
};
