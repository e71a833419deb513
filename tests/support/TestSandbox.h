#pragma once

#include <QByteArray>

#include <cstdlib>

// Points every per-user folder (data, settings, cache, runtime) into `root`: parallel test programs
// never share a store, preferences or a keychain, and nothing lands in the real home folder.
// Call it before the application object exists.
inline void enterTestSandbox(const QByteArray& root)
{
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
}
