#pragma once

#include "Platform/RecordStore/RecordContainer.h"

#include <QString>

#include <map>
#include <memory>

// The stores opened in this process, by ledger scope. Entries are never removed.
class LedgerContainers {
public:
    // The open store of `scope`, opened on first use.
    std::shared_ptr<RecordContainer> container(const QString& scope);

    const std::map<QString, std::shared_ptr<RecordContainer>>& items() const { return m_items; }

private:
    std::map<QString, std::shared_ptr<RecordContainer>> m_items;
};
