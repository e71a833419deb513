#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The identifier a record carries on the wire: its syncID when it has one (even an empty one),
// otherwise its UUID in upper-case canonical text.
inline QString wireIDOf(const std::optional<QString>& syncID, const QUuid& id)
{
    if (syncID)
        return *syncID;
    return id.toString(QUuid::WithoutBraces).toUpper();
}
