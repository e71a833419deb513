#pragma once

#include <QHashFunctions>
#include <QUuid>

#include <cstddef>

// A hash over all sixteen bytes of a UUID. Qt's own folds the fields together with XOR, so ids
// that differ in a pattern (sequential ones, or ones a server chose badly) land in a few buckets
// and every lookup in a table of a page's records compares against most of them.
struct UuidHash {
    std::size_t operator()(const QUuid& id) const noexcept
    {
        static_assert(sizeof(QUuid) == 16);
        return qHashBits(&id, sizeof(QUuid), 0);
    }
};
