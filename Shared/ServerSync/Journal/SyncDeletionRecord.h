#pragma once

#include "Platform/Instant.h"

#include <QString>
#include <QUuid>

// One pending local deletion in the deletion journal.
struct SyncDeletionRecord {
    QUuid id;
    QString entity;
    // The deleted record's wire id, sent as the change id.
    QString recordID;
    Instant updatedAt{};

    friend bool operator==(const SyncDeletionRecord&, const SyncDeletionRecord&) = default;
};
