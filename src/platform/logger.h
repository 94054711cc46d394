// The debug log. Nothing secret (passwords, tokens, keys, pairing codes) is ever written here.
#pragma once
#include <string_view>

class Logger {
  public:
    virtual ~Logger() = default;
    virtual void debug(std::string_view line) = 0;
};
