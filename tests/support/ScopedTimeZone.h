#pragma once

#include "Platform/Calendar.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// The device time zone of this process, set for one scope as the system sets it: through TZ, read
// again by the C library (tzset) and by Qt on the next look. No zone is pinned in Calendar, so the
// code under test takes the real road.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_hadZone(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        set(zone);
    }
    ~ScopedTimeZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    // Moves the device to another zone, as a traveller's watch does.
    void set(const char* zone)
    {
        Calendar::setTimeZoneForTesting(std::nullopt);
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool m_hadZone;
    QByteArray m_previous;
};
