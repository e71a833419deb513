/*
 * Defines the logging category that the preferences warnings are written to.
 */
#include "Platform/PreferencesLogging.h"

Q_LOGGING_CATEGORY(preferencesLog, "tallisk.preferences")
