#pragma once

#include <QLoggingCategory>

// Requests and sync runs. A failure that is caught and not shown to the user leaves one line here;
// never a token, password or record content.
Q_DECLARE_LOGGING_CATEGORY(syncLog)
