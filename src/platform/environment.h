// Environment variables and the program's folders.
#pragma once
#include <string>

class Environment {
  public:
    virtual ~Environment() = default;
    virtual std::string get(const std::string& name) = 0;  // "" when unset
    virtual std::string programDir() = 0;
    virtual std::string workingDir() = 0;
};
