// The host and session object: network mode, roster, order and result rows, deadlines.
#pragma once
#include "accounts/account_state.h"
#include "client/directory_client_state.h"
#include "host/campaign_storage.h"
#include "host/client_link.h"
#include "host/directory_lobbies.h"
#include "host/lobby_setup.h"
#include "host/npc_plans.h"
#include "host/peer_routing.h"
#include "host/player_intel_table.h"
#include "host/round_progress.h"
#include "host/routed_values.h"
#include "host/seat_roster.h"
#include "host/session_command_state.h"
#include "host/session_state.h"
#include "net/network_state.h"
#include "sim/round_stores.h"
#include "storage/campaign_chooser_state.h"
#include "storage/private_seat_state.h"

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
                              DirectoryLobbies,
                              DirectoryClientState {};
