#pragma once

#include <QString>

// Text as the reader sees its characters: a flag, a family or an emoji with its variation selector
// is one character, however many code points it takes.
namespace Graphemes {

// The first user-perceived character of `text`; empty for empty text.
QString first(const QString& text);

// How many user-perceived characters `text` has.
qsizetype count(const QString& text);

} // namespace Graphemes
