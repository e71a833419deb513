#pragma once

#include "Platform/Instant.h"

#include <QString>

// One quoted rate as the converter reads it: 1 `from` is worth `rate` (decimal text) `to`.
struct RateQuote {
    QString from;
    QString to;
    QString rate;
    Instant date{};
    // The rate record's last change; breaks ties between quotes of the same date.
    Instant updatedAt{};
};
