#include "platform/headless_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/test_platform.h"

namespace {

// Sets process environment variables for one test and puts the old values back after.
class ScopedEnv {
  public:
    void set(const char* name, const std::string* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first, it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first);
            }
        }
    }

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace

TEST(HeadlessPlatform, WritesNothingOutsideAChosenDataRoot) {
    TestPlatform scratch;  // only for its fresh temporary folder
    const std::string home = pathJoin(scratch.root(), "home");
    const std::string chosen = pathJoin(scratch.root(), "chosen");
    ASSERT_TRUE(scratch.files().makeDirs(home));
    const std::string defaultRoot = pathJoin(home, ".local/share/Quorvane");
    ScopedEnv env;
    env.set("HOME", &home);
    env.set("XDG_DATA_HOME", nullptr);
    env.set("QUORVANE_DATA_ROOT", &chosen);
    {
        HeadlessPlatform p;
        EXPECT_EQ(p.dataRoot(), chosen);
    }
    EXPECT_EQ(::access(pathJoin(home, ".local").c_str(), F_OK), -1);

    // Without the variable the default folder is the data root, and it is made.
    env.set("QUORVANE_DATA_ROOT", nullptr);
    {
        HeadlessPlatform p;
        EXPECT_EQ(p.dataRoot(), defaultRoot);
    }
    EXPECT_TRUE(scratch.files().dirExists(defaultRoot));
}

// The machine's interfaces as the system lists them: loopback, which every machine has, among
// them, each as dotted IPv4.
TEST(HeadlessPlatform, ListsTheInterfacesIPv4Addresses) {
    ProcessEnvironment env;
    const std::vector<std::string> addresses = env.interfaceIPv4Addresses();
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), "127.0.0.1"), addresses.end());
    for (const std::string& a : addresses) {
        EXPECT_EQ(std::count(a.begin(), a.end(), '.'), 3) << a;
        EXPECT_EQ(a.find_first_not_of("0123456789."), std::string::npos) << a;
    }
}
