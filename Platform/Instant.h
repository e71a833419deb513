#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// An absolute point in time, kept to the microsecond.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

namespace Instants {

// Microseconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
inline constexpr std::int64_t kReferenceOffsetMicros = 978307200LL * 1000000LL;

inline constexpr Instant fromMicros(std::int64_t micros) { return Instant{std::chrono::microseconds{micros}}; }
inline constexpr std::int64_t toMicros(Instant t) { return t.time_since_epoch().count(); }
inline constexpr Instant fromMillis(std::int64_t millis) { return fromMicros(millis * 1000); }
inline constexpr Instant fromSeconds(std::int64_t seconds) { return fromMicros(seconds * 1000000); }

// The earliest instant the app uses ("distant past"): year 0001.
inline constexpr Instant distantPast() { return fromMicros(-62135596800LL * 1000000LL); }

// Seconds since 2001-01-01 as a double, the form the deletion journal stores.
double secondsSinceReferenceDate(Instant t);
// The inverse; rounds to the nearest microsecond. Absent for values outside the representable range.
std::optional<Instant> fromSecondsSinceReferenceDate(double seconds);

} // namespace Instants

// The app's one source of "now". Tests pin it.
namespace Clock {

// The current time, truncated to whole milliseconds: the wire carries milliseconds, so a time
// stamp written here comes back from the server equal, and the conflict rules compare like with like.
Instant now();

void setNowForTesting(std::optional<Instant> fixed);
void advanceForTesting(std::chrono::microseconds step);

} // namespace Clock
