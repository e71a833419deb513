#pragma once

#include "Platform/RecordStore/RecordContext.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <string>

// Keeps the result of a fetch current: it fetches again once per event-loop turn in which records
// of its type changed, and then emits changed().
class LiveQueryBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The description of the last failed fetch, if the last refresh failed. The results then stay as they were.
    const std::optional<std::string>& lastError() const { return m_lastError; }

Q_SIGNALS:
    void changed();

protected:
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
        refresh();
    }

    void refresh()
    {
        fetchNow();
        Q_EMIT changed();
    }

private:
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
