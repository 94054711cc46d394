#include "host/server_loop.h"

#include <string>

#include "accounts/automatic_signin.h"
#include "accounts/push_bridge.h"
#include "accounts/shared_auth_answers.h"
#include "client/campaign_cache.h"
#include "directory/lobby_table.h"
#include "game.h"
#include "host/background_processing.h"
#include "host/client_requests.h"
#include "host/directory_deferred.h"
#include "host/galaxy_startup.h"
#include "host/network_init.h"
#include "host/network_lifecycle.h"
#include "host/network_step.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "host/session_commands.h"
#include "net/network_dispatcher.h"

void serverControllerCreate(Game& g) {
    obj_ServerController& s = g.ServerController;
    s.DedicatedRenderDisabled = g.platform.env().get("QUORVANE_DEDICATED_HOST") == "1";
    s.DedicatedReadyReported = false;
    scr_NetworkInit(g);
    sessionListenPortFromEnvironment(g);
    scr_AccountStartupInit(g);
    scr_ServerLobbyInit(g);
}

void serverControllerStep(Game& g) {
    obj_ServerController& s = g.ServerController;
    // Whatever way the program left the galaxy, the seat's cache says what it was shown.
    clientStoreHeldCacheOffline(g);
    scr_AndroidPushStep(g);
    sessionConnectWatch(g);
    if (scr_ServerWorkActive(g)) {
        serverWorkFrameBegins(g);
        scr_NetworkStep(g);
        scr_ServerWorkStep(g);
        return;
    }
    if (scr_GalaxyStartupActive(g)) {
        if (s.DirectoryHostActive) {
            scr_NetworkStep(g);
            ++s.StepCounts.directoryStartup;
            scr_DirectoryStartupStep(g);
            return;
        }
        // The network step waits for a plain host's start-up; the seats still get snapshots,
        // built a slice a frame as the network step builds them.
        const int64_t now = g.platform.clock().runMs();
        const bool heartbeat = now - s.LastBroadcast >= s.ConnectionHeartbeatMS;
        if (s.NetworkMode == 1 && heartbeat) s.LastBroadcast = now;
        if (s.NetworkMode == 1) networkPeriodicBroadcast(g, heartbeat);
        scr_GalaxyStartupStep(g);
        return;
    }
    ++s.StepCounts.accountStartup;
    scr_AccountStartupStep(g);
    scr_NetworkStep(g);
    if (s.DedicatedRenderDisabled && !s.DedicatedReadyReported && s.NetworkMode == 1 &&
        s.DirectoryHostActive) {
        s.DedicatedReadyReported = true;
        // A dedicated host has no window, so the caption line is the log line alone.
        g.platform.log().debug("QVDedicatedReady release=" + std::to_string(s.ReleaseBuildID) +
                               " compatibility=" + std::to_string(s.BuildID));
    }
    scr_AndroidConnectionTrace(g, 0);
}

void serverControllerNetworkEvents(Game& g) {
    for (const SocketEvent& e : g.platform.sockets().poll()) {
        scr_AndroidConnectionTrace(g, 1, ConnectionTraceEvent{&e});
        if (!sessionConnectEvent(g, e)) scr_NetworkEvent(g, e);
        scr_AndroidConnectionTrace(g, 0);
    }
    // The account service's answers arrive as HTTP events of the same frame.
    scr_SharedAuthPoll(g);
}

void serverControllerGameEnd(Game& g) {
    g.ServerController.AndroidPushShuttingDown = true;
    scr_NetworkClose(g, false);
    (void)clientStoreHeldCache(g);
}
