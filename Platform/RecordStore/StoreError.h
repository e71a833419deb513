#pragma once

#include <stdexcept>
#include <string>

// A record store failure; what() is the description shown to the user.
class StoreError : public std::runtime_error {
public:
    // Why a store call failed, as far as the user can act on it.
    enum class Reason { other, diskFull, ioError, damaged, noAccess };

    explicit StoreError(const std::string& message, Reason reason = Reason::other) : std::runtime_error(message), m_reason(reason) {}
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};
