#pragma once

#include "Platform/Preferences.h"
#include "Platform/Sqlite.h"

#include <sqlite3.h>

// While it lives, the standard preferences refuse to store a value longer than `bytes`: a deletion
// journal that grows past that cannot be written, as on a full disk.
class CrampedPreferences {
public:
    explicit CrampedPreferences(int bytes)
        : m_previous(sqlite3_limit(Preferences::standard().database().handle(), SQLITE_LIMIT_LENGTH, bytes))
    {
    }
    ~CrampedPreferences() { sqlite3_limit(Preferences::standard().database().handle(), SQLITE_LIMIT_LENGTH, m_previous); }
    CrampedPreferences(const CrampedPreferences&) = delete;
    CrampedPreferences& operator=(const CrampedPreferences&) = delete;

private:
    int m_previous;
};
