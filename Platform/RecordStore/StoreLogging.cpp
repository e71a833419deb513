/*
 * Defines the storeLog category in one place for code that includes the header.
 */
#include "Platform/RecordStore/StoreLogging.h"

Q_LOGGING_CATEGORY(storeLog, "tallisk.store")
