#pragma once

#include "Platform/RecordStore/Entity.h"

#include <QString>

#include <vector>

// The record types of a store, in order, and the schema's version text.
struct Schema {
    QString version;
    std::vector<const EntityDescription*> entities;

    int indexOf(const EntityDescription& entity) const
    {
        for (size_t i = 0; i < entities.size(); ++i)
            if (entities[i] == &entity)
                return int(i);
        return -1;
    }
};
