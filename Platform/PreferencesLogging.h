#pragma once

#include <QLoggingCategory>

// A preferences file that cannot be used or created, a value that cannot be written; never a value.
Q_DECLARE_LOGGING_CATEGORY(preferencesLog)
