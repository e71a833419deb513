/*
 * Defines the httpLog category, which Qt's logging rules select by name.
 */
#include "Platform/Http/HttpLogging.h"

Q_LOGGING_CATEGORY(httpLog, "tallisk.http")
