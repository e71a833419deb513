/*
 * Opens each scope's store once and shares it with later callers; if opening throws, nothing is
 * kept.
 */
#include "Shared/LedgerContainers.h"

#include "Shared/TalliskModelContainer.h"

std::shared_ptr<RecordContainer> LedgerContainers::container(const QString& scope)
{
    auto it = m_items.find(scope);
    if (it != m_items.end())
        return it->second;
    auto container = TalliskModelContainer::make(scope);
    m_items.emplace(scope, container);
    return container;
}
