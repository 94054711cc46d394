// The host and session object: network mode, roster, order and result rows, deadlines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/round_publication.h"
#include "host/routed_values.h"
#include "net/network_state.h"
#include "sim/grid.h"
#include "sim/order_row.h"
#include "sim/result_row.h"
#include "sim/world_state.h"

// The ten routed variables (RoutedCampaignPath ... RoutedHomeID) come from RoutedValues.
struct obj_ServerController : RoutedValues, NetworkState {
    // Set on a dedicated host: nothing is drawn and work slices get 12 ms.
    bool DedicatedRenderDisabled = false;

    // Run clock of the last background pass over stored campaigns.
    double LastInboxProcess = 0;

    // Galaxy generation: the last failure's text (a dump path and stage, or the write failure).
    std::string GalaxyGenerationError;
    // This host's campaign folder root; generation failure dumps go to its GenerationFailures.
    std::string SaveRoot;
    // The build's compatibility number, carried in every message header and failure dump.
    uint32_t BuildID = 2000004;

    // The lobby's galaxy and seats a new campaign is made from (per seat, slot = player id - 1).
    int GameSectorWidth = 5;
    int GameSectorHeight = 5;
    int GameSectorCount = 25;
    int NetworkSeatCapacity = 13;  // max(1, min(225, ceil(sectors / 2)))
    bool NPCsEnabled = true;
    int RosterPlayerCount = 0;  // one more than the highest connected seat at the start
    std::vector<std::string> PlayerNameAR = std::vector<std::string>(kMaxHumanPlayers);
    std::vector<int> LobbyRaceIDAR = std::vector<int>(kMaxHumanPlayers, 0);  // 0: none chosen
    std::vector<int> PlayerPaletteAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerTrimAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerHighlightAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<std::string> PlayerControlReleaseAR = std::vector<std::string>(kMaxHumanPlayers);
    // Written by the new campaign setup.
    int HumanPlayerCount = 0;
    bool SoloNPCMode = false;  // exactly one human
    int NPCFactionCount = 0;
    std::vector<int> StartingSectorAR;  // the shuffled sector order in which homes are taken
    std::vector<int> StartingRaceAR;    // the shuffled pool of selectable race ids
    // Per seat: the round of its last NPC evaluation, its plan's audit file name and the audit
    // text still to be written.
    std::vector<int> NPCEvaluationTurnAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<std::string> NPCPlanAuditNameAR = std::vector<std::string>(kMaxHumanPlayers);
    std::vector<std::string> NPCAuditPendingTextAR = std::vector<std::string>(kMaxHumanPlayers);

    // Session and seat fields the turn rules read; per seat, slot = player id - 1.
    int NetworkMode = 0;   // 0 none, 1 hosting, 2 connected client, 4 offline draft
    int SessionPhase = 0;  // 0 lobby, 1 game running
    bool DevelopmentMode = false;
    int HostPlayerSlot = 0;  // the host's own seat, -1 none
    bool HostParticipates = false;
    int LocalPlayerID = 0;
    // Above 0: a human seat (1 device identity, 3 service account); 0 or less: an NPC.
    std::vector<int> PlayerIdentityKindAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<bool> TurnPlayerAR = std::vector<bool>(kMaxHumanPlayers, false);
    std::vector<bool> ConnectedAR = std::vector<bool>(kMaxHumanPlayers, false);
    std::vector<bool> LobbyReadyAR = std::vector<bool>(kMaxHumanPlayers, false);
    std::vector<int> PeerSocketAR = std::vector<int>(kMaxHumanPlayers, -1);
    // Each player's home star index when the galaxy was created, -1 none.
    std::vector<int> NPCOriginalHomeStarAR = std::vector<int>(kMaxHumanPlayers, -1);
    // Reason text of the last failed storage operation.
    std::string SaveLastError;
    // The text file the current save writer has open (a file handle, -1 none).
    int SaveFile = -1;
    // The lines of a writer that replaces its file whole (SaveFile = kSaveFileCollect).
    std::string SaveFileText;
    // Campaign storage: formats and baseline of this build, the data root and its save
    // roots, the open campaign's folder and the checkpoint last written or loaded.
    int SaveFormatVersion = 6;
    int MinimumSaveFormatVersion = 6;
    int SaveDataBaselineVersion = 6;
    int MinimumCompatibleCacheBuildID = 45;
    bool SaveReady = false;
    std::string LegacySaveRoot;
    std::string HostedGamesRoot;
    std::string JoinedGamesRoot;
    std::string CampaignFolderName;
    std::string CampaignRoot;
    std::string SaveLastMasterPath;
    // True only while stored submissions are taken in for a campaign on disk: acceptance then
    // takes an existing inbox file as the seat's own and neither saves, resolves nor broadcasts.
    bool InboxImportMode = false;
    // The round the turn deadline belongs to and its calendar date-time in days.
    int TurnDeadlineTurn = 0;
    double TurnDeadlineDateTime = 0;
    bool DirectoryHostActive = false;
    // This device's identity, and each seat's identity pair (per seat, slot = player id - 1).
    int LocalIdentityKind = 0;
    uint32_t LocalIdentityHigh = 0;
    uint32_t LocalIdentityLow = 0;
    std::vector<uint32_t> PlayerIdentityHighAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PlayerIdentityLowAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    // Run clock at which the next NPC-only round may resolve.
    double PostHumanNextResolveMS = 0;

    // PlayerIntelTable: player row x star index; knowledge only grows, seen-now is per round.
    Grid<bool> PlayerKnownStarAR;
    Grid<bool> PlayerKnownConnectionsAR;
    Grid<bool> PlayerCurrentIntelAR;
    std::vector<bool> PlayerGMIntelAR = std::vector<bool>(kMaxHumanPlayers, false);
    // Scratch of the intel range search.
    std::vector<bool> IntelVisitedAR;
    std::vector<int> IntelQueueStarAR;
    std::vector<int> IntelQueueDepthAR;

    // TurnOrder: position -> player index (-1 beyond the count), player index -> position + 1.
    std::vector<int> TurnOrderPlayerAR = std::vector<int>(kMaxHumanPlayers, -1);
    std::vector<int> PlayerTurnOrderAR = std::vector<int>(kMaxHumanPlayers, 0);
    int TurnOrderCount = 0;

    // Campaign outcome; saved with the master checkpoint.
    bool CampaignTerminal = false;
    int CampaignTerminalReason = 0;  // 1 one NPC faction left, 2 none, 3 round cap, 4 one human
    int CampaignWinnerPlayerID = 0;
    bool PostHumanContinuationActive = false;
    int PostHumanStartTurn = 0;
    int PostHumanRoundsResolved = 0;

    // Order and result stores, 256 rows per player: slot = player index x 256 + row.
    std::vector<OrderRow> NetworkOrderAR = std::vector<OrderRow>(kResultStoreRows, OrderRow{});
    std::vector<int> OrderCountAR = std::vector<int>(kMaxHumanPlayers, 0);
    // Own result rows of each player's last resolved turn, with their fleets (slot x ship row).
    std::vector<ResultRow> NetworkResultAR = std::vector<ResultRow>(kResultStoreRows, ResultRow{});
    Grid<int> NetworkResultAttackerStartAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkResultAttackerLeftAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkResultDefenderStartAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkResultDefenderLeftAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    std::vector<std::string> NetworkCombatReplayTextAR = std::vector<std::string>(kResultStoreRows);
    std::vector<int> ResultCountAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> ResultTurnAR = std::vector<int>(kMaxHumanPlayers, 0);
    // Defence reports of the round, emptied at its start.
    std::vector<ResultRow> NetworkDefenseResultAR =
        std::vector<ResultRow>(kResultStoreRows, ResultRow{});
    Grid<int> NetworkDefenseAttackerStartAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkDefenseAttackerLeftAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkDefenseDefenderStartAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkDefenseDefenderLeftAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    std::vector<std::string> NetworkDefenseReplayTextAR =
        std::vector<std::string>(kResultStoreRows);
    std::vector<int> DefenseResultCountAR = std::vector<int>(kMaxHumanPlayers, 0);
    // The player being resolved (id, 0 none) and whose turns of this round are done.
    int CurrentResolvingPlayerID = 0;
    std::vector<bool> PlayerTurnResolvedAR = std::vector<bool>(kMaxHumanPlayers, false);
    // Battles and combat arrivals of the round so far; numbers them in result rows.
    int CombatEventSequence = 0;
    // Each NPC seat's plan: the round it was made for, and the credits and era it saw then.
    std::vector<int> NPCPlanTurnAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> NPCPlanCreditsAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> NPCPlanEraAR = std::vector<int>(kMaxHumanPlayers, 0);

    // Campaign identity, roster and session options that snapshots carry (per seat, slot =
    // player id - 1). A pure client holds the options its last snapshot brought.
    uint32_t CampaignIDHigh = 0;  // the creation day number
    uint32_t CampaignIDLow = 0;
    std::string GalaxyName;
    bool LoadedCampaign = false;  // the session holds a campaign restored from a checkpoint
    int NextPlayerID = 1;         // the next lobby seat to hand out
    std::vector<bool> SubmittedAR = std::vector<bool>(kMaxHumanPlayers, false);
    std::vector<uint32_t> PlayerOpaqueHighAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PlayerOpaqueLowAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    int TurnTimeLimitDays = 1;
    int OpponentVisibilityMode = 0;  // 0 "Anonymous", 1 "Casual", 2 "Friendly"
    // The client's connection to its host, and the upload of an offline draft on reconnect.
    int ClientSocket = -1;
    // The client's verification: 0 none, 1 approving the account challenge, 2 its verdict
    // (or a device proof's) awaited, 3 verified, negative failed.
    int ClientAuthState = 0;
    // A directory client has asked for a saved galaxy and waits for it.
    bool DirectoryResumePending = false;
    bool ClientConnectionReady = false;
    bool UploadAfterReconnect = false;
    uint32_t ReconnectCampaignHigh = 0;
    uint32_t ReconnectCampaignLow = 0;
    int ReconnectTurn = 0;
    bool ReconnectDispositionKnown = false;
    bool ReconnectPriorAccepted = false;
    int ReconnectMissedTurn = 0;
    // Per peer slot (0 to 224): the stored campaign, seat (player id, 0 none), round and opaque
    // id a peer of another of this host's campaigns is routed to.
    std::vector<uint32_t> PeerCampaignHighAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PeerCampaignLowAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<int> PeerCampaignPlayerAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PeerCampaignTurnAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PeerOpaqueHighAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PeerOpaqueLowAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);

    // Round resolution and publication: the last NPC audit write's failure, a directory's
    // background pass over stored campaigns (no broadcast then), and the hooks of the round
    // steps whose subsystems are not in this build yet.
    std::string NPCAuditLastError;
    bool NPCBackgroundProcessing = false;
    RoundHooks RoundHooksSet;
};
