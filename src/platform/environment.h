// Environment variables and the program's folders.
#pragma once
#include <string>
#include <vector>

class Environment {
  public:
    virtual ~Environment() = default;
    virtual std::string get(const std::string& name) = 0;  // "" when unset
    virtual std::string programDir() = 0;
    virtual std::string workingDir() = 0;
    // The IPv4 addresses of the machine's network interfaces that are up, dotted, in the
    // system's order (loopback included); empty where the back end cannot list them.
    virtual std::vector<std::string> interfaceIPv4Addresses() { return {}; }
};
