#pragma once

#include "Platform/RecordStore/RecordContext.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

// Keeps the result of a fetch current: it fetches again once per event-loop turn in which records
// of its type changed, and then emits changed().
// A failed fetch keeps the results as they were; the context reports the failure through
// RecordContext::problem(), where the app shows it.
class LiveQueryBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();

protected:
    // Why the last read failed, while the results may be behind; the next refresh then reads afresh.
    std::optional<std::string> m_lastError;
};

template <class T>
class LiveQuery : public LiveQueryBase {
public:
    LiveQuery(RecordContext& context, FetchDescriptor<T> descriptor, QObject* parent = nullptr)
        : LiveQueryBase(parent), m_context(&context), m_descriptor(std::move(descriptor))
    {
        const quint64 bit = context.entityBit(T::entityDescription());
        connect(&context, &RecordContext::objectsChanged, this, [this, bit](quint64 mask) {
            if (mask & bit)
                refresh();
        });
        fetchNow();
    }

    const std::vector<std::shared_ptr<T>>& results() const { return m_results; }
    const FetchDescriptor<T>& descriptor() const { return m_descriptor; }

    void setDescriptor(FetchDescriptor<T> descriptor)
    {
        m_descriptor = std::move(descriptor);
        // The old results answer another question: read afresh.
        fetchNow();
        Q_EMIT changed();
    }

    void refresh()
    {
        if (!followChangesInPlace())
            fetchNow();
        Q_EMIT changed();
    }

private:
    // More changes than this in one turn are cheaper to take by reading the table again.
    static constexpr size_t kMaxChangesInPlace = 64;

    // A query over a whole table in one non-text order takes this turn's few changed records into
    // its result in memory rather than reading the table again: one new operation must not cost a
    // screen with a long history a full reload.
    bool followChangesInPlace()
    {
        const FetchDescriptor<T>& d = m_descriptor;
        if (!m_context || m_lastError || !d.predicate.empty() || d.limit || d.offset > 0 || d.sort.size() != 1 || d.sort[0].localized)
            return false;
        const EntityDescription& entity = T::entityDescription();
        if (m_context->entitiesChangedInBulkThisTurn() & m_context->entityBit(entity))
            return false;
        const int column = entity.columnIndex(d.sort[0].column);
        if (entity.columns[size_t(column)].sqlType == "TEXT")
            return false;
        std::vector<std::shared_ptr<T>> changed;
        for (const auto& record : m_context->recordsChangedThisTurn()) {
            if (&record->entity() != &entity)
                continue;
            // A record that is not written yet has no place in the store's order; a fetch writes it.
            if (changed.size() == kMaxChangesInPlace || (!record->isDeleted() && record->storeRowId() == 0))
                return false;
            changed.push_back(std::static_pointer_cast<T>(record));
        }
        std::unordered_set<const T*> touched;
        for (const auto& record : changed)
            touched.insert(record.get());
        std::erase_if(m_results, [&](const std::shared_ptr<T>& r) { return touched.count(r.get()) > 0; });
        const bool ascending = d.sort[0].ascending;
        const auto before = [&](const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
            const int order = compareSqlValues(entity.columnValue(*a, column), entity.columnValue(*b, column));
            if (order != 0)
                return ascending ? order < 0 : order > 0;
            return a->storeRowId() < b->storeRowId();
        };
        for (auto& record : changed)
            if (!record->isDeleted())
                m_results.insert(std::lower_bound(m_results.begin(), m_results.end(), record, before), record);
        return true;
    }

    void fetchNow()
    {
        if (!m_context)
            return;
        try {
            m_results = m_context->fetch(m_descriptor);
            m_lastError.reset();
        } catch (const StoreError& error) {
            m_lastError = error.what();
        }
    }

    QPointer<RecordContext> m_context;
    FetchDescriptor<T> m_descriptor;
    std::vector<std::shared_ptr<T>> m_results;
};
