// A client Game made by the application's own start-up, with the golden snapshot at hand.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/application.h"
#include "client/snapshot_apply.h"
#include "game.h"
#include "platform/byte_buffer.h"
#include "test_support.h"

inline std::vector<uint8_t> loadClientFixture(const char* name) {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct ClientTest : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    obj_CameraController& cam = g.CameraController;
    // Viewer 1 of 2 in campaign 20000/?, turn 3 with round 2's results, home star 1.
    std::vector<uint8_t> golden = loadClientFixture("snapshot_small.bin");

    ClientTest() { scr_ApplicationCreate(g); }
    bool apply(const std::vector<uint8_t>& b) {
        return scr_NetworkApplySnapshot(g, b.data(), b.size());
    }
    // The golden snapshot with one u32 replaced.
    std::vector<uint8_t> with(size_t offset, uint32_t value) const {
        std::vector<uint8_t> b = golden;
        writeU32LE(b.data() + offset, value);
        return b;
    }
    FileSystem& fs() { return platform.files(); }
};
