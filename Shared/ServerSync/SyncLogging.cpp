/*
 * Gives syncLog its single definition; the header only declares it.
 */
#include "Shared/ServerSync/SyncLogging.h"

Q_LOGGING_CATEGORY(syncLog, "tallisk.sync")
