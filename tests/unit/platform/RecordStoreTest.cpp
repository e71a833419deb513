/*
 * Opens a container for a one-entity schema, inserts a record and fetches it without an explicit
 * save, expecting the very same object back and not an equal copy.
 */
#include "Models/FinanceTransaction.h"
#include "Platform/RecordStore/RecordContainer.h"

#include <gtest/gtest.h>

TEST(RecordStoreSmoke, Compiles)
{
    Schema schema{QStringLiteral("1.0.0"), {&FinanceTransaction::entityDescription()}};
    auto container = RecordContainer::open(schema, StoreConfiguration{std::nullopt, true, true});
    auto t = std::make_shared<FinanceTransaction>();
    container->mainContext().insert(t);
    auto all = container->mainContext().fetch(FetchDescriptor<FinanceTransaction>{});
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].get(), t.get());
}
