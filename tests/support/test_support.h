// Test helpers shared by every subsystem's tests: a fresh Game on the test platform.
#pragma once
#include <memory>

#include "game.h"
#include "platform/test_platform.h"

// A Game with its own temporary data root, manual clocks and recorded log. Held by pointer
// because the Game keeps a reference to the platform beside it.
struct TestGame {
    TestPlatform platform;
    Game game{platform};
};

inline std::unique_ptr<TestGame> makeTestGame() {
    return std::make_unique<TestGame>();
}
