#pragma once

#include <stdexcept>
#include <string>

// A record store failure; what() is the description shown to the user.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
