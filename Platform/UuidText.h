#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace UuidText {

enum class Letters { eitherCase, lowerCaseOnly };

// The canonical 36-character form: 8-4-4-4-12 hexadecimal digits separated by hyphens, no braces.
bool isHyphenated(const QString& text, Letters letters = Letters::eitherCase);

// The UUID of a canonical hyphenated text in either letter case; absent for anything else.
std::optional<QUuid> parse(const QString& text);

} // namespace UuidText
