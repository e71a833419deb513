#pragma once

#include <QString>

// Equality of texts as a person reads them: letter case and diacritics ignored, the same in every
// locale ("Кафе" and "кафé", "Ёлка" and "елка" match).
namespace LooseTextMatch {

bool equal(const QString& left, const QString& right);

} // namespace LooseTextMatch
