#pragma once

#include "Models/DisplayColor.h"

// The app's own named colours, sRGB, exact fractions of 255.
namespace TalliskPalette {

const DisplayColor& accent();
const DisplayColor& forest();
const DisplayColor& cardTop();
const DisplayColor& cardBottom();
const DisplayColor& mint();
const DisplayColor& income();
const DisplayColor& expense();

} // namespace TalliskPalette
