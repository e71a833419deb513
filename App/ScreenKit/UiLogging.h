#pragma once

#include <QLoggingCategory>

// Failures the screens catch and show no message for; never record content.
Q_DECLARE_LOGGING_CATEGORY(uiLog)
