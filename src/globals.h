// The program's globals (the records of running jobs and the text maps), held per Game.
#pragma once
#include <functional>
#include <optional>

#include "accounts/shared_auth_session.h"
#include "client/title_state.h"
#include "core/state_version.h"
#include "host/directory_deferred.h"
#include "host/galaxy_startup_state.h"
#include "host/server_work.h"
#include "host/snapshot_cache.h"
#include "host/submission_queue.h"
#include "host/submission_review_cache.h"
#include "net/network_transport.h"
#include "platform/buffer_table.h"
#include "replay/replay_controllers.h"
#include "sim/rule_globals.h"
#include "storage/campaign_probe.h"
#include "text/text.h"
#include "ui/ui_globals.h"

struct Game;

// The account session's restart carry (global.RestartAuthToken ...) crosses a restart.
// The directory's deferred requests and lobby stream: global.DirectoryDeferred ...
// The text tables, the transport records, the rules' variables and the probe cache come from
// records low enough for the layers that use them: global.Text, global.ProbeCache ...
struct Globals : SharedAuthRestartCarry,
                 UiFontGlobals,
                 UiArtGlobals,
                 StartupPresentationGlobals,
                 DirectoryDeferredGlobals,
                 TextGlobals,
                 NetworkTransportGlobals,
                 RuleGlobals,
                 CampaignProbeGlobals,
                 SubmissionQueueGlobals,
                 ReplaySoundGlobals {
    ::ServerWorkJob ServerWorkJob;
    ServerWorkRegistry ServerWorkStarters;
    GalaxyStartupState GalaxyStartup;
    BufferTable Buffers;
    // The directory's lobby stream, created on its first draw.
    std::optional<GalaxyRandomState> ServerLobbyRNG;
    // The per-seat snapshots kept for reuse (host/snapshot_cache.h).
    SnapshotCache Snapshots;
    // The periodic broadcast's pass under way, spread over frames (networkBroadcastStep).
    SliceRunner PeriodicBroadcast;
    // The submitted-orders reviews the broadcasts send, kept per seat (round_publication.h).
    SubmissionReviewCache SubmissionReviews;
};
