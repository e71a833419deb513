/*
 * Defines the category whose name logging rules use for keychain messages.
 */
#include "Platform/KeychainLogging.h"

Q_LOGGING_CATEGORY(keychainLog, "tallisk.keychain")
