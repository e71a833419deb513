#pragma once

#include "Platform/Http/HttpClient.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/ui/AppWindowFixture.h"

// The real app window beside a sync server on loopback, on both faces.
class LoopbackWindowTest : public AppWindowTest, public ::testing::WithParamInterface<WatchShape> {
protected:
    void TearDown() override
    {
        AppWindowTest::TearDown();
        HttpClient::clearConnectionCache();
    }

    // The app started again, signed in to the loopback server with a session that is still good.
    void startSignedIn() { restartSignedIn(http.address()); }

    FakeTalliskServer http;
    FakeSyncServer server{http};
};
