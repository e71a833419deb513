/*
 * Drives KeychainStore against an in-memory backend that logs its calls and can be told to refuse
 * adds, so the order of backend operations is checked along with the results.
 */
#include "Platform/KeychainInMemory.h"
#include "Shared/ServerSync/Account/KeychainStore.h"
#include "Shared/ServerSync/Account/ServerSyncError.h"

#include <gtest/gtest.h>

TEST(KeychainStore, WritingReplacesTheItemAndAFailedAddKeepsNothing)
{
    auto backend = std::make_shared<KeychainInMemory>();
    const KeychainStore store(backend);

    store.write("first", "tallisk.server.session");
    store.write("second", "tallisk.server.session");
    const std::optional<QByteArray> second = store.read("tallisk.server.session");
    // Only the add is refused from here on. The remove that precedes it still goes through, so the
    // third write loses "second" as well and the later read finds nothing.
    backend->setRefusesAdds(true);
    QString failure;
    try {
        store.write("third", "tallisk.server.session");
    } catch (const ServerSyncError& error) {
        failure = error.text();
    }

    EXPECT_EQ(second, QByteArray("second"));
    EXPECT_EQ(failure, QStringLiteral("Не удалось сохранить сессию в Keychain."));
    EXPECT_EQ(store.read("tallisk.server.session"), std::nullopt);
    // Three writes log a remove and an add, two reads log one entry: 3 * 2 + 2 = 8. The refused
    // add is logged too.
    EXPECT_EQ(backend->calls(), (QStringList{"remove TalliskServer/tallisk.server.session", "add TalliskServer/tallisk.server.session",
                                             "remove TalliskServer/tallisk.server.session", "add TalliskServer/tallisk.server.session",
                                             "read TalliskServer/tallisk.server.session",
                                             "remove TalliskServer/tallisk.server.session", "add TalliskServer/tallisk.server.session",
                                             "read TalliskServer/tallisk.server.session"}));
}

TEST(KeychainStore, RemovingAMissingItemIsQuiet)
{
    const KeychainStore store(std::make_shared<KeychainInMemory>());

    EXPECT_NO_THROW(store.remove("tallisk.server.session"));
    EXPECT_EQ(store.read("tallisk.server.session"), std::nullopt);
}
