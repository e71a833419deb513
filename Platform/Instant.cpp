#include "Platform/Instant.h"

#include <cmath>
#include <limits>

namespace Instants {

double secondsSinceReferenceDate(Instant t)
{
    const std::int64_t micros = toMicros(t) - kReferenceOffsetMicros;
    // Split so that the integral seconds are exact before the fraction is added.
    const std::int64_t whole = micros / 1000000;
    const std::int64_t rest = micros % 1000000;
    return static_cast<double>(whole) + static_cast<double>(rest) / 1e6;
}

std::optional<Instant> fromSecondsSinceReferenceDate(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    const double micros = std::round(seconds * 1e6);
    // Keep well inside the 64-bit range once the epoch offset is added.
    constexpr double limit = 9.0e18;
    if (micros > limit || micros < -limit)
        return std::nullopt;
    return fromMicros(static_cast<std::int64_t>(micros) + kReferenceOffsetMicros);
}

} // namespace Instants

namespace Clock {

namespace {
std::optional<Instant> g_fixed;
}

Instant now()
{
    if (g_fixed)
        return *g_fixed;
    const auto t = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    return std::chrono::time_point_cast<std::chrono::microseconds>(t);
}

void setNowForTesting(std::optional<Instant> fixed) { g_fixed = fixed; }

void advanceForTesting(std::chrono::microseconds step)
{
    if (g_fixed)
        *g_fixed += step;
}

} // namespace Clock
