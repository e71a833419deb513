#include "Shared/ServerSync/SyncLogging.h"

Q_LOGGING_CATEGORY(syncLog, "tallisk.sync")
Q_LOGGING_CATEGORY(storeLog, "tallisk.store")
Q_LOGGING_CATEGORY(keychainLog, "tallisk.keychain")
