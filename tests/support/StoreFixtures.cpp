/*
 * Each call opens a container of its own over the app's schema.
 */
#include "tests/support/StoreFixtures.h"

#include "Shared/TalliskModelContainer.h"

std::shared_ptr<RecordContainer> makeMemoryStore()
{
    return RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{std::nullopt, true, true});
}
