#pragma once

#include "Platform/Http/HttpClient.h"
#include "Shared/ServerSync/Account/KeychainStore.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/ui/AppWindowFixture.h"

#include <chrono>

// The real app window beside a sync server on loopback, on both faces.
class LoopbackWindowTest : public AppWindowTest, public ::testing::WithParamInterface<WatchShape> {
protected:
    void TearDown() override
    {
        AppWindowTest::TearDown();
        HttpClient::clearConnectionCache();
    }

    // The app started again, signed in to the loopback server with a session that is still good.
    void startSignedIn()
    {
        using namespace std::chrono_literals;
        Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
        auto keychain = std::make_shared<KeychainInMemory>();
        keychain->add(KeychainStore::service, ServerAccountStore::sessionKey,
                      ServerCoding::encode(ServerSession{QStringLiteral("access"), QStringLiteral("refresh"), Clock::now() + 1h,
                                                         ServerUser{QStringLiteral("user-1"), QStringLiteral("anna@example.com")}}));
        app.reset();
        account = std::make_unique<ServerAccountStore>(Preferences::standard(), keychain);
        app = std::make_unique<TalliskWatchApp>(Preferences::standard(), *account);
    }

    FakeTalliskServer http;
    FakeSyncServer server{http};
};
