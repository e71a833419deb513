/*
 * These tests check how calendar months, days and wall-clock times map to instants in time zones
 * with awkward clock changes. Most of them put a zone in force through ScopedTimeZone, call
 * Calendar, and compare the result with an instant that Qt computes from an explicitly named zone,
 * so the expected side does not lean on the device zone. The month interval and month start checks
 * also run over tables of named cases. The last test pins Clock, moves it by hand and counts the
 * signals that CalendarWatch sends from check().
 */
#include "Platform/Calendar.h"
#include "tests/support/ScopedTimeZone.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The date-time's zone decides which instant is meant but is not kept: the value passes through
// milliseconds since the UTC epoch, so times written in different zones compare equal when they
// are the same moment.
Instant at(const QDateTime& dateTime) { return Instants::fromMillis(dateTime.toMSecsSinceEpoch()); }

// The first instant of a local day: midnight, or the first time after a midnight the clocks skip.
Instant dayStart(const char* zone, int year, int month, int day) { return at(QDate(year, month, day).startOfDay(QTimeZone(zone))); }

// Meant for times the zone really showed; a day that may lack its midnight goes through dayStart
// instead. When a time comes twice, the cases below count on getting the first one and add 1h to
// reach the second.
Instant local(const char* zone, int year, int month, int day, int hour, int minute, int second = 0)
{
    return at(QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(zone)));
}

class CalendarTest : public ::testing::Test {
protected:
    // The pinned time is static state that would outlive the test, so it is released here even
    // when an assertion has ended the test early.
    void TearDown() override { Clock::setNowForTesting(std::nullopt); }
};

TEST_F(CalendarTest, FollowsTheDeviceZoneWhenItChangesWhileTheProgramRuns)
{
    // 21:30 UTC on 31 May: already June in Moscow and Apia, still May in Santiago and UTC.
    const Instant now = Instants::fromMillis(QDateTime(QDate(2024, 5, 31), QTime(21, 30), QTimeZone::utc()).toMSecsSinceEpoch());
    // One scoped object covers the whole loop and is moved from zone to zone with set(), so the
    // zone changes between calls just as it would under a running program.
    ScopedTimeZone device("Europe/Moscow");
    struct Step {
        const char* zone;
        int month;
    };
    // The expected month alternates 6, 5, 6, 5, so a zone remembered from the step before would
    // give the wrong month at each step after the first.
    for (const Step step : {Step{"Europe/Moscow", 6}, Step{"America/Santiago", 5}, Step{"Pacific/Apia", 6}, Step{"UTC", 5}}) {
        device.set(step.zone);

        const std::optional<DateInterval> month = Calendar::monthInterval(now);

        EXPECT_EQ(Calendar::timeZone().id(), QByteArray(step.zone));
        // Stops the test before the optional is dereferenced below.
        ASSERT_TRUE(month) << step.zone;
        EXPECT_EQ(month->start, dayStart(step.zone, 2024, step.month, 1)) << step.zone;
        // Adding 1 needs no wrap into the next year, because the steps use months 5 and 6.
        EXPECT_EQ(month->end, dayStart(step.zone, 2024, step.month + 1, 1)) << step.zone;
    }
}

struct BoundaryCase {
    const char* name;
    const char* zone;
    // Built from a named zone, so it does not depend on the device zone in force when the
    // parameter list is made.
    Instant now;
    // The month that holds `now`.
    int year, month;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name on failure
// rather than the raw bytes of the struct.
void PrintTo(const BoundaryCase& c, std::ostream* out) { *out << c.name; }

class MonthBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(MonthBoundaryTest, TheMonthRunsFromItsFirstLocalInstantToTheNextMonths)
{
    const BoundaryCase& c = GetParam();
    ScopedTimeZone device(c.zone);
    // December wraps: for 2024 and month 12 the interval has to end at the start of month 1 of
    // 2025.
    const int nextYear = c.month == 12 ? c.year + 1 : c.year;
    const int nextMonth = c.month == 12 ? 1 : c.month + 1;

    const std::optional<DateInterval> month = Calendar::monthInterval(c.now);

    ASSERT_TRUE(month);
    EXPECT_EQ(month->start, dayStart(c.zone, c.year, c.month, 1));
    EXPECT_EQ(month->end, dayStart(c.zone, nextYear, nextMonth, 1));
    // The interval is half open. In moscowFirstInstantOfJune `now` equals the start and still
    // belongs to June, while the end already belongs to the next month.
    EXPECT_TRUE(month->start <= c.now && c.now < month->end);
}

// The last argument turns each case name into part of the test name, so names have to be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Zones, MonthBoundaryTest,
    ::testing::Values(
        BoundaryCase{"moscowLastMinuteOfMay", "Europe/Moscow", local("Europe/Moscow", 2024, 5, 31, 23, 59, 59), 2024, 5},
        BoundaryCase{"moscowFirstInstantOfJune", "Europe/Moscow", local("Europe/Moscow", 2024, 6, 1, 0, 0), 2024, 6},
        BoundaryCase{"utcLastMinuteOfTheYear", "UTC", local("UTC", 2024, 12, 31, 23, 59, 59), 2024, 12},
        BoundaryCase{"utcFirstInstantOfTheYear", "UTC", local("UTC", 2025, 1, 1, 0, 0), 2025, 1},
        // Clocks go from 00:00 to 01:00 on 11 September 2022; the month holds the short day.
        BoundaryCase{"santiagoAfterTheSkippedMidnight", "America/Santiago", dayStart("America/Santiago", 2022, 9, 11), 2022, 9},
        BoundaryCase{"santiagoLastMinuteOfSeptember", "America/Santiago", local("America/Santiago", 2022, 9, 30, 23, 59), 2022, 9},
        // Clocks go from 00:00 on 2 April 2023 back to 23:00 on 1 April: 23:30 comes twice, both in April.
        BoundaryCase{"santiagoFirstOfTheDoubledHour", "America/Santiago", local("America/Santiago", 2023, 4, 1, 23, 30), 2023, 4},
        BoundaryCase{"santiagoSecondOfTheDoubledHour", "America/Santiago", local("America/Santiago", 2023, 4, 1, 23, 30) + 1h, 2023, 4},
        BoundaryCase{"santiagoLastMinuteOfMarch", "America/Santiago", local("America/Santiago", 2023, 3, 31, 23, 59), 2023, 3},
        // Samoa skipped 30 December 2011: the day after the 29th was the 31st, and December had 30 days.
        BoundaryCase{"apiaLastSecondBeforeTheSkippedDay", "Pacific/Apia", local("Pacific/Apia", 2011, 12, 29, 23, 59, 59), 2011, 12},
        BoundaryCase{"apiaFirstInstantAfterTheSkippedDay", "Pacific/Apia", dayStart("Pacific/Apia", 2011, 12, 31), 2011, 12},
        BoundaryCase{"apiaFirstInstantOf2012", "Pacific/Apia", local("Pacific/Apia", 2012, 1, 1, 0, 0), 2012, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalendarTest, ApiasDecember2011HasThirtyDays)
{
    ScopedTimeZone device("Pacific/Apia");

    // Noon on the 15th lies well away from both month ends and from the skipped day, so the length
    // is the one thing in question.
    const std::optional<DateInterval> month = Calendar::monthInterval(local("Pacific/Apia", 2011, 12, 15, 12, 0));

    ASSERT_TRUE(month);
    // 31 calendar days would be 744 hours; the skipped 30th takes away 24 and leaves 720.
    EXPECT_EQ(month->end - month->start, std::chrono::hours(24 * 30));
}

struct MonthStartCase {
    const char* name;
    const char* zone;
    Instant now;
    // Counted from the month that holds `now`, negative going back: -2 from 17 March 2024 asks for
    // January 2024.
    int months;
    // The first day of the month asked for.
    int year, month;
};
void PrintTo(const MonthStartCase& c, std::ostream* out) { *out << c.name; }

class MonthStartTest : public ::testing::TestWithParam<MonthStartCase> {};

TEST_P(MonthStartTest, IsTheFirstLocalInstantOfThatMonthsFirstDay)
{
    const MonthStartCase& c = GetParam();
    ScopedTimeZone device(c.zone);

    // The result has to be worked out afresh for the target month. Moving April 1984's 01:00 start
    // back two months would give 01:00 on 1 February, where midnight is expected.
    EXPECT_EQ(Calendar::monthStart(c.now, c.months), dayStart(c.zone, c.year, c.month, 1));
}

// The day of the month must not be carried over either: santiagoNext starts from 31 August and
// asks for September, which has no 31st. The -11 cases cross a year end, as from January 2025 back
// to February 2024.
INSTANTIATE_TEST_SUITE_P(
    Zones, MonthStartTest,
    ::testing::Values(
        MonthStartCase{"moscowTwoBack", "Europe/Moscow", local("Europe/Moscow", 2024, 3, 17, 12, 0), -2, 2024, 1},
        // Moscow's clocks went from 00:00 to 01:00 on 1 April 1981–1984: April began at 01:00, the
        // months around it at midnight.
        MonthStartCase{"moscowFromAMonthBegunAtOne", "Europe/Moscow", local("Europe/Moscow", 1984, 4, 15, 12, 0), -2, 1984, 2},
        MonthStartCase{"moscowBackToAMonthBegunAtOne", "Europe/Moscow", local("Europe/Moscow", 1984, 6, 10, 12, 0), -2, 1984, 4},
        MonthStartCase{"asuncionBackToAMonthBegunAtOne", "America/Asuncion", local("America/Asuncion", 2023, 12, 5, 9, 0), -2, 2023, 10},
        MonthStartCase{"asuncionYearFromAMonthBegunAtOne", "America/Asuncion", local("America/Asuncion", 2023, 10, 20, 9, 0), -11, 2022, 11},
        MonthStartCase{"santiagoNext", "America/Santiago", local("America/Santiago", 2022, 8, 31, 23, 59), 1, 2022, 9},
        MonthStartCase{"apiaNextAfterTheSkippedDay", "Pacific/Apia", dayStart("Pacific/Apia", 2011, 12, 31), 1, 2012, 1},
        MonthStartCase{"utcElevenBack", "UTC", local("UTC", 2025, 1, 1, 0, 0), -11, 2024, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalendarTest, TheDayBeforePassesOverADayTheZoneSkipped)
{
    ScopedTimeZone device("Pacific/Apia");
    // Plain date arithmetic would give 30 December, a day that never came in Apia.
    EXPECT_EQ(Calendar::dayBefore(QDate(2011, 12, 31)), QDate(2011, 12, 29));
    EXPECT_EQ(Calendar::dayBefore(QDate(2012, 1, 1)), QDate(2011, 12, 31));

    device.set("America/Santiago");
    // 11 September lost its midnight but not the whole day, so it still counts as the day before.
    EXPECT_EQ(Calendar::dayBefore(QDate(2022, 9, 12)), QDate(2022, 9, 11));
    EXPECT_EQ(Calendar::dayBefore(QDate(2023, 4, 2)), QDate(2023, 4, 1));

    device.set("Europe/Moscow");
    EXPECT_EQ(Calendar::dayBefore(QDate(2024, 3, 1)), QDate(2024, 2, 29));
}

TEST_F(CalendarTest, ATimeTheClocksSkipMovesOnByTheSkip)
{
    ScopedTimeZone device("America/Santiago");
    // 00:30 on 11 September 2022 never showed in Santiago; a clock left at -04 would show 01:30 (-03).
    EXPECT_EQ(Calendar::localInstant(QDate(2022, 9, 11), QTime(0, 30)), local("America/Santiago", 2022, 9, 11, 1, 30));
    // Later times on the day of the change are taken as they stand; the shift applies to the
    // skipped hour alone.
    EXPECT_EQ(Calendar::localInstant(QDate(2022, 9, 11), QTime(23, 59)), local("America/Santiago", 2022, 9, 11, 23, 59));
    // An hour that came twice is taken the first time.
    EXPECT_EQ(Calendar::localInstant(QDate(2023, 4, 1), QTime(23, 30)), local("America/Santiago", 2023, 4, 1, 23, 30));

    device.set("Pacific/Apia");
    // Unlike a skipped hour, a skipped day gives no instant at all, so callers have to handle an
    // empty result.
    EXPECT_EQ(Calendar::localInstant(QDate(2011, 12, 30), QTime(12, 0)), std::nullopt) << "the day itself was skipped";
    EXPECT_EQ(Calendar::localInstant(QDate(2011, 12, 31), QTime(0, 0)), dayStart("Pacific/Apia", 2011, 12, 31));

    device.set("UTC");
    EXPECT_EQ(Calendar::localInstant(QDate(2024, 2, 29), QTime(23, 59, 59)), local("UTC", 2024, 2, 29, 23, 59, 59));
}

TEST_F(CalendarTest, TheWatchTellsOfANewDayAndOfAnotherZoneOnly)
{
    ScopedTimeZone device("Europe/Moscow");
    Clock::setNowForTesting(local("Europe/Moscow", 2024, 5, 31, 23, 59, 59));
    CalendarWatch& watch = CalendarWatch::shared();
    // Sets the baseline. The watch is shared and may still hold another day or zone, so it takes
    // in the pinned ones before the spy starts counting.
    watch.check();
    QSignalSpy changed(&watch, &CalendarWatch::changed);

    watch.check();
    // Now 23:59:59.5, still 31 May in Moscow.
    Clock::advanceForTesting(500ms);
    watch.check();
    EXPECT_EQ(changed.count(), 0) << "the same day in the same zone";

    // The second half second reaches 00:00 on 1 June exactly, so the first instant of a day
    // already counts as the new day.
    Clock::advanceForTesting(500ms);
    // The count is read straight after the call with no event loop running, so the signal has to
    // be sent from within check().
    watch.check();
    EXPECT_EQ(changed.count(), 1) << "midnight";

    // Midnight in Moscow is 17:00 on 31 May in Santiago: zone and date both change, yet one signal
    // is expected.
    device.set("America/Santiago");
    watch.check();
    EXPECT_EQ(changed.count(), 2) << "another zone";

    // Back 20 minutes, as a clock corrected from the network: still 31 May in Santiago.
    Clock::advanceForTesting(-20min);
    watch.check();
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
