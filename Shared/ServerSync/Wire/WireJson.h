#pragma once

#include <nlohmann/json_fwd.hpp>

// The JSON tree of the wire codec. Ordered, so a change record keeps the key order it is written in.
using WireJson = nlohmann::ordered_json;
