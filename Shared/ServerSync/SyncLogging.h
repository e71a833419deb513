#pragma once

#include <QLoggingCategory>

// One category per area of the sync client. A failure that is caught and not shown to the user
// leaves one line here; never a token, password or record content.
Q_DECLARE_LOGGING_CATEGORY(syncLog)     // requests and sync runs
Q_DECLARE_LOGGING_CATEGORY(storeLog)    // the deletion journal, tombstones and stored sync state
Q_DECLARE_LOGGING_CATEGORY(keychainLog) // the stored session
