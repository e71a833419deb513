#pragma once

#include "Platform/Instant.h"

// A span of time from `start` to `end`. Whether `end` itself belongs to it is up to the user of
// the interval; the finance figures treat it as half-open.
struct DateInterval {
    Instant start{};
    Instant end{};
};
