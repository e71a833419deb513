#pragma once

#include <QLoggingCategory>

// The stored session; never a token or a password.
Q_DECLARE_LOGGING_CATEGORY(keychainLog)
