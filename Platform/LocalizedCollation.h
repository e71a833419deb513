#pragma once

#include <string_view>

// The "localized standard" string order of the device locale: case-insensitive, with runs of digits
// compared by their numeric value ("Card 2" before "card 10").
namespace LocalizedCollation {

// Negative, zero or positive, as strcmp.
int compare(std::string_view utf8Left, std::string_view utf8Right);

} // namespace LocalizedCollation
