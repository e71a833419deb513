/*
 * Defines uiLog, whose messages are filtered under the name tallisk.ui.
 */
#include "App/ScreenKit/UiLogging.h"

Q_LOGGING_CATEGORY(uiLog, "tallisk.ui")
