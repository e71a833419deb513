#pragma once

#include "Platform/Instant.h"

#include <QString>

#include <chrono>
#include <cstdint>

class ServerAccountStore;

// The home screen's one line about sync while signed in: the last run's failure in short, else how
// many changes wait to be sent, else how long ago the last run ended well.
struct SyncStatusLine {
    enum class State { hidden, failed, pending, synced, neverSynced };

    State state = State::hidden;
    QString text;
    // The symbol before the text.
    QString symbol;

    static SyncStatusLine of(const ServerAccountStore* client, std::int64_t pending, Instant now);
    // "сейчас" under a minute, then whole minutes, hours and days.
    static QString age(std::chrono::seconds elapsed);
    // The first sentence, without its full stop.
    static QString shortError(const QString& error);
};
