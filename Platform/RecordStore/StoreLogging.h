#pragma once

#include <QLoggingCategory>

// What is kept on disk: a store that cannot be opened, the deletion journal, stored sync state.
// Never record content.
Q_DECLARE_LOGGING_CATEGORY(storeLog)
