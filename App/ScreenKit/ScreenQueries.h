#pragma once

#include "App/ScreenKit/LedgerStore.h"
#include "Platform/RecordStore/LiveQuery.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

// The live queries of one screen over the store it is shown on. Each query is declared once with
// how to build it on a store; a change of store drops every query of the old one and builds them
// all on the new one. `changed` follows any query's change, and a change of store.
class ScreenQueries : public QObject {
    Q_OBJECT
public:
    // One declared query: the live query of the current store, or null without one.
    template <class Q>
    class Handle {
    public:
        Q* get() const { return static_cast<Q*>(m_owner->m_entries[m_index].query.get()); }
        Q* operator->() const { return get(); }
        explicit operator bool() const { return get() != nullptr; }

    private:
        friend class ScreenQueries;
        Handle(const ScreenQueries* owner, std::size_t index) : m_owner(owner), m_index(index) {}
        const ScreenQueries* m_owner;
        std::size_t m_index;
    };

    explicit ScreenQueries(QObject* parent = nullptr);
    ~ScreenQueries() override;

    // A query of any LiveQueryBase type, built by `make` on each store. `onChange`, when given, runs
    // on each of its changes before `changed` is emitted.
    template <class Q>
    Handle<Q> add(std::function<std::unique_ptr<Q>(RecordContext&)> make, std::function<void(Q&)> onChange = {})
    {
        Entry entry;
        entry.make = [make = std::move(make)](RecordContext& context) -> std::unique_ptr<LiveQueryBase> { return make(context); };
        if (onChange)
            entry.onChange = [onChange = std::move(onChange)](LiveQueryBase& query) { onChange(static_cast<Q&>(query)); };
        m_entries.push_back(std::move(entry));
        if (m_store)
            build(m_entries.back());
        return Handle<Q>(this, m_entries.size() - 1);
    }

    // A fetch kept live.
    template <class T>
    Handle<LiveQuery<T>> fetch(FetchDescriptor<T> descriptor = {})
    {
        return add<LiveQuery<T>>([descriptor = std::move(descriptor)](RecordContext& context) {
            return std::make_unique<LiveQuery<T>>(context, descriptor);
        });
    }

    // Builds one query again on the current store, for a query whose conditions depend on more than
    // the store (this month's bounds); `changed` follows.
    template <class Q>
    void rebuild(const Handle<Q>& handle)
    {
        rebuild(handle.m_index);
    }

    LedgerStore* store() const { return m_store; }
    void setStore(LedgerStore* store);

Q_SIGNALS:
    // Any query changed, or the store was replaced.
    void changed();
    // The queries were built on another store (or dropped for none); `changed` follows.
    void storeReplaced();

private:
    struct Entry {
        std::function<std::unique_ptr<LiveQueryBase>(RecordContext&)> make;
        std::function<void(LiveQueryBase&)> onChange;
        std::unique_ptr<LiveQueryBase> query;
    };
    void build(Entry& entry);
    void rebuild(std::size_t index);

    QPointer<LedgerStore> m_store;
    std::deque<Entry> m_entries;
};
