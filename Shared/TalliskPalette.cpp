/*
 * Defines the colours from 8-bit channel values. Each accessor builds its colour on the first call
 * and then returns a reference to that same static object, valid until the program exits.
 */
#include "Shared/TalliskPalette.h"

namespace TalliskPalette {

namespace {
// Dividing by 255.0 rather than 255 keeps the fraction: 127 gives about 0.498, where whole-number
// division would give 0.
constexpr DisplayColor bytes(int red, int green, int blue) { return DisplayColor::rgb(red / 255.0, green / 255.0, blue / 255.0); }
} // namespace

const DisplayColor& accent()
{
    static const DisplayColor c = bytes(127, 214, 185);
    return c;
}
const DisplayColor& forest()
{
    static const DisplayColor c = bytes(53, 104, 89);
    return c;
}
const DisplayColor& cardTop()
{
    static const DisplayColor c = bytes(63, 125, 107);
    return c;
}
const DisplayColor& cardBottom()
{
    static const DisplayColor c = bytes(26, 74, 62);
    return c;
}
const DisplayColor& mint()
{
    static const DisplayColor c = bytes(189, 247, 227);
    return c;
}
const DisplayColor& income()
{
    static const DisplayColor c = bytes(38, 179, 163);
    return c;
}
const DisplayColor& expense()
{
    static const DisplayColor c = bytes(255, 110, 64);
    return c;
}

} // namespace TalliskPalette
