#pragma once

#include <stdexcept>
#include <string>

// A received document that does not read as the expected type. what() is the description shown
// to the user; it names keys and positions but never quotes the data, which may hold credentials.
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value that cannot be written as JSON (a non-finite number, a date outside four-digit years,
// payload bytes that are not JSON).
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
