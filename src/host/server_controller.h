// The host and session object: network mode, roster, order and result rows, deadlines.
#pragma once
#include <cstdint>

#include "accounts/account_state.h"
#include "client/directory_client_state.h"
#include "client/session_menus.h"
#include "host/directory_lobbies.h"
#include "host/round_publication.h"
#include "host/session_command_state.h"
#include "net/client_link.h"
#include "net/network_state.h"
#include "net/peer_routing.h"
#include "npc/npc_plans.h"
#include "sim/player_intel_table.h"
#include "sim/round_progress.h"
#include "sim/round_stores.h"
#include "sim/seat_roster.h"
#include "sim/session_state.h"
#include "storage/campaign_chooser_state.h"
#include "storage/campaign_storage.h"
#include "storage/lobby_setup.h"
#include "storage/private_seat_state.h"
#include "storage/routed_values.h"

// How often each part of the host's frame ran: which mode a frame was in, at a glance.
struct ServerStepCounts {
    uint64_t network = 0;
    uint64_t accountStartup = 0;
    uint64_t directoryStartup = 0;
};

// Every field comes from a topic record, so each keeps its name: g.ServerController.X. The
// ten routed variables (RoutedCampaignPath ... RoutedHomeID) come from RoutedValues.
struct obj_ServerController : RoutedValues,
                              SessionState,
                              LobbySetup,
                              SeatRoster,
                              TurnOrder,
                              CampaignIdentity,
                              CampaignOutcome,
                              CampaignStorage,
                              PlayerIntelTable,
                              RoundStores,
                              RoundProgress,
                              NPCPlans,
                              ClientLink,
                              PeerRouting,
                              NetworkState,
                              AccountState,
                              SessionCommandState,
                              CampaignChooserRows,
                              PrivateSeatState,
                              PrivateSeatClientState,
                              DirectoryLobbies,
                              DirectoryClientState,
                              SessionMenus {
    ServerStepCounts StepCounts;
};
