#pragma once

#include <QString>

// Upper- and lower-case forms of codes and ids. They give the same text as QString::toUpper and
// toLower, but plain ASCII is handled without the Unicode tables, and text already in the wanted
// case comes back shared rather than copied: the finance figures case-map every operation.
namespace TextCase {

QString upper(const QString& text);
QString lower(const QString& text);

} // namespace TextCase
