#pragma once

#include <QLoggingCategory>

// Transport failures and the transport's own trouble; never a header value or a body.
Q_DECLARE_LOGGING_CATEGORY(httpLog)
