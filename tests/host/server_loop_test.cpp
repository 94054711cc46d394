// The host object's frame: exactly one of its three modes runs each frame, the dedicated ready
// line appears once, and game end closes every connection.
#include "host/server_loop.h"

#include <gtest/gtest.h>

#include "network_host.h"

namespace {

// Deriving from NetworkHost puts g, s, net and clock directly in a test's reach. The counters are
// references into s, so an expectation reads the count as it stands after the latest step.
struct Loop : ::testing::Test, NetworkHost {
    const uint64_t& networkSteps = s.StepCounts.network;
    const uint64_t& accountSteps = s.StepCounts.accountStartup;
    const uint64_t& directoryStartupSteps = s.StepCounts.directoryStartup;
};

TEST_F(Loop, AJobFrameRunsTheNetworkStepAndTheSliceOnly) {
    g.global.ServerWorkJob.active = true;  // a job whose last frame has returned
    serverControllerStep(g);
    EXPECT_EQ(networkSteps, 1u);
    EXPECT_EQ(accountSteps, 0u);
    EXPECT_FALSE(g.global.ServerWorkJob.active);  // the slice finished it
    EXPECT_FALSE(ng->platform.log_.contains("QVNet state="));
    // The first frame's slice cleared the job, so this frame takes the ordinary mode: the account
    // step runs and the state line is logged, both absent before.
    serverControllerStep(g);
    EXPECT_EQ(networkSteps, 2u);
    EXPECT_EQ(accountSteps, 1u);
    EXPECT_TRUE(ng->platform.log_.contains("QVNet state=0,0,0,0"));
}

TEST_F(Loop, APlainHostsStartUpStillSendsTheSeatsTheirSnapshotsButNoNetworkStep) {
    hostNewLobby();
    accept(201);
    s.ConnectedAR[1] = true;
    g.global.GalaxyStartup.active = true;
    g.global.GalaxyStartup.waitFrames = 1000;
    // With the last broadcast at 0 and frames 500 ms apart, the frames at 500, 1000 and 1500 come
    // too early to send a snapshot.
    s.LastBroadcast = 0;
    for (int64_t t = 0; t <= 4000; t += 500) {
        clock.setRunMs(t);
        serverControllerStep(g);
    }
    EXPECT_EQ(networkSteps, 0u);
    EXPECT_EQ(accountSteps, 0u);
    EXPECT_EQ(sentTo(201, kMessageSnapshot), 2u);  // at 2000 and 4000

    // A directory's start-up keeps the network step running.
    s.DirectoryHostActive = true;
    serverControllerStep(g);
    EXPECT_EQ(networkSteps, 1u);
    EXPECT_EQ(directoryStartupSteps, 1u);
}

TEST_F(Loop, TheDedicatedReadyLineAppearsOnceADirectoryIsHosted) {
    NetworkHost h(false);
    // The variable must be set before scr_ApplicationCreate, where the dedicated flags are
    // decided.
    h.ng->platform.env_.set("QUORVANE_DEDICATED_HOST", "1");
    scr_ApplicationCreate(h.g);
    EXPECT_TRUE(h.s.DedicatedRenderDisabled);
    // Ending the pending start-up by hand leaves DirectoryHostActive as the one difference between
    // the two runs of three frames.
    h.s.DedicatedStartupPending = false;
    h.s.NetworkMode = 1;  // a plain dedicated host never reports
    for (int i = 0; i < 3; ++i) serverControllerStep(h.g);
    EXPECT_FALSE(h.ng->platform.log_.contains("QVDedicatedReady"));
    h.s.DirectoryHostActive = true;
    for (int i = 0; i < 3; ++i) serverControllerStep(h.g);
    // Whole lines are counted because contains would also accept a line repeated in each frame.
    int lines = 0;
    for (const std::string& l : h.ng->platform.log_.lines) {
        lines += l == "QVDedicatedReady release=30 compatibility=2000004" ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);
}

TEST_F(Loop, AnyValueButOneLeavesAnOrdinaryWindowedProgram) {
    NetworkHost h(false);
    h.ng->platform.env_.set("QUORVANE_DEDICATED_HOST", "true");
    scr_ApplicationCreate(h.g);
    EXPECT_FALSE(h.s.DedicatedRenderDisabled);
    EXPECT_FALSE(h.s.DedicatedStartupPending);
    EXPECT_FALSE(scr_ApplicationHeadless(h.g));
}

TEST_F(Loop, GameEndClosesEveryConnectionAndStopsThePushBridge) {
    hostNewLobby();
    accept(201);
    serverControllerGameEnd(g);
    EXPECT_TRUE(s.AndroidPushShuttingDown);
    // Comparing the whole set also fails if a socket other than these two is closed.
    EXPECT_EQ(net.closed, (std::set<int>{kListener, 201}));
    EXPECT_EQ(s.ServerSocket, -1);
}

}  // namespace
