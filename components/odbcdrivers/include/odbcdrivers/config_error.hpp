#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace odbcdrivers {

// A refused or failed installer request: `code` is one of the ODBC_ERROR_* installer codes that
// ConfigDSN posts with SQLPostInstallerError, the message says what was wrong.
class ConfigError : public std::runtime_error {
public:
    ConfigError(std::uint32_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
    std::uint32_t code() const { return code_; }

private:
    std::uint32_t code_;
};

} // namespace odbcdrivers
