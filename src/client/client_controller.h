// The client's model of one seat: its world mirror, drafts, modal flags and status line.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/client_world_mirror.h"
#include "client/map_draw_cache.h"
#include "client/territory_cache.h"
#include "client/text_entry_state.h"
#include "core/state_version.h"
#include "platform/byte_buffer.h"
#include "sim/client_seat.h"
#include "sim/order_row.h"
#include "sim/world_state.h"

struct Game;

// A verb whose case lives above the client (accounts, the host's pairing panel); true when
// it took the verb.
using ClientVerbOwner = std::function<bool(Game&, const std::string& verb, double value)>;

// Work the client asks of higher layers (accounts, the host and the screens), set by the
// application's wiring; an empty seam (a test's Game wires only what it needs) is skipped.
struct ClientSeams {
    // True while the galaxy start-up job runs.
    std::function<bool(Game&)> GalaxyStartupActive;
    // Starts the host job that hands the host's own seat to its NPC (player id, campaign high,
    // low, round, identity kind, high, low); its finish calls scr_ClientReleaseControlFinish.
    std::function<bool(Game&, int, uint32_t, uint32_t, int, int, uint32_t, uint32_t)>
        BeginLocalRelease;
    // The submission of the queue and its undo ("SubmitTurn", "UndoSubmission").
    std::function<void(Game&)> NetworkSubmit;
    std::function<void(Game&)> NetworkUndoSubmission;
    // A session command of the server controller ("ReconnectSubmit", a text prompt's OK, a
    // sign-in's resumed purpose): the one way below the host to run one.
    std::function<void(Game&, const std::string&)> NetworkCommand;
    // Closes the network, keeping the account session when asked.
    std::function<void(Game&, bool keepAccountSession)> NetworkClose;
    // The sign-in a purpose needs (true when it opened the sign-in dialog because the player
    // is not signed in).
    std::function<bool(Game&, const std::string& purpose)> SharedAuthRequireLogin;
    // The owners of the verbs whose cases live in higher layers, asked in this order.
    std::vector<ClientVerbOwner> VerbOwners;
    // Opens a tutorial topic with its title and body.
    std::function<void(Game&, int, const std::string&, const std::string&)> TutorialOpen;
    // Restarts the application ("RestartGame") after the current command.
    std::function<void(Game&)> RestartGame;
    // Opens the text prompt with a purpose, its prompt (looked up) and its starting text.
    std::function<void(Game&, const std::string&, const std::string&, const std::string&)>
        OpenTextPrompt;
};

// Its own copy of the rule tables, built at its creation (scr_InitShipLibrary and
// scr_InitStructureLibrary on itself), so holder operations run on it unchanged.
struct obj_ClientController : RuleTables,
                              ClientWorldMirror,
                              ClientResultRows,
                              ClientSeat,
                              TextEntryDialog,
                              TouchKeyboardState {
    ClientSeams Seams;
    // Moves whenever the client changes what a screen shows; the layout pass runs again.
    StateVersion ScreenRevision;

    // The status line every subsystem writes its messages to (texts already looked up).
    std::string OrderStatus;
    std::string LastCommand = "Ready";

    // The seat's view of the session, written by each applied snapshot.
    std::string LocalPlayerName;
    int LobbyRaceID = 1;
    int SessionPhase = 0;
    uint32_t CampaignIDHigh = 0;
    uint32_t CampaignIDLow = 0;
    bool SubmittedTurn = false;
    bool UndoSubmissionPending = false;
    int CurrentTurnOrder = 0;
    int CurrentTurnOrderCount = 0;
    int LocalHomeworldStarID = 0;
    bool VictoryOpen = false;
    bool VictoryReportOpen = false;
    int VictoryRound = 0;
    bool VictoryPeakKnown = false;
    int VictoryPeakStars = 0;

    // Lobby identity.
    int RaceChoiceIndex = 0;
    bool ColorSelectOpen = false;
    int ColorChoiceRole = 0;
    std::array<int, 3> ColorChoiceAR{1, 0, 0};

    // Drafting state.
    int SelectedStarID = 0;
    int PlanningInspectStarID = 0;
    bool MoveShipMenuOpen = false;
    bool ChoosingTarget = false;
    int MoveSourceID = 0;
    bool MoveKindDraft = false;
    int MoveShipTypeIDDraft = 0;
    int MoveQuantityDraft = 1;
    int RequestedMoveQuantity = 0;
    std::vector<int> MoveQuantityDraftAR = std::vector<int>(32, 0);
    bool RouteEditActive = false;
    bool RouteEditSelecting = false;
    int RouteEditCount = 0;
    std::vector<int> RouteEditAR = std::vector<int>(kMaxRouteNodes + 1, 0);
    bool PurchaseMenuOpen = false;
    int PurchaseCategory = 0;
    int PurchasePaymentMode = 0;
    int PurchaseShipTypeIDDraft = 0;
    std::vector<int> PurchaseQuantityDraftAR = std::vector<int>(32, 0);

    // The turn log and its review.
    bool TurnLogOpen = false;
    bool LogDetailOpen = false;
    bool ViewingHistoricalLog = false;
    int ReviewIndex = 0;
    int TurnLogCategory = 0;
    std::array<int, 3> TurnLogSelectedAR{-1, -1, -1};
    std::array<int, 3> TurnLogScrollAR{0, 0, 0};
    // The log's display order (position to row) and the rows folded into an earlier one, kept
    // by the turn log's grouping; empty means row order with nothing folded.
    std::vector<int> ResultLogOrderAR;
    std::vector<bool> ResultLogHiddenAR;
    // A snapshot that arrived while an older report was on screen, applied when that view ends.
    std::vector<uint8_t> KeptSnapshot;
    // The view the host's own seat applied last, and the seat's state the apply left: every
    // acceptance broadcasts, and a view whose bytes did not change is not applied again.
    struct AppliedOwnView {
        std::shared_ptr<const ByteBuffer> bytes;
        int viewer = 0;
        bool submitted = false;
        int networkMode = 0;
    };
    AppliedOwnView LastOwnView;
    uint64_t OwnViewSkips = 0;  // views not applied again, for tests and benchmarks
    // The seat's view that differs from its stored cache only by the seat's own submitted
    // flag: kept here and stored when the program leaves the galaxy, unless the next round's
    // view replaces the cache first. Empty path: nothing waits.
    struct HeldCache {
        std::string path;
        std::string bytes;
    };
    HeldCache HeldCacheWrite;

    // The order queue.
    std::vector<OrderRow> PendingOrderAR = std::vector<OrderRow>(kMaxOrderRows, OrderRow{});
    std::vector<int> PendingModeAR = std::vector<int>(kMaxOrderRows, 0);
    int PendingCount = 0;
    int PendingTurn = 1;
    int PendingCategory = 0;
    std::array<int, 3> PendingSelectedAR{-1, -1, -1};
    std::array<int, 3> PendingScrollAR{0, 0, 0};
    std::vector<bool> CombatMergeSelectedAR = std::vector<bool>(kMaxOrderRows, false);

    // Cheat menu, and its test-scenario panel.
    bool CheatMenuOpen = false;
    bool TestScenarioMenuOpen = false;
    bool CheatPathsVisible = false;
    int TestScenarioChoice = -1;  // -1 none

    // Sign-in dialog (the password never leaves this object and is cleared on each request).
    bool AccountLoginOpen = false;
    std::string AccountLoginPurpose;
    int AccountLoginField = 0;
    std::string AccountLoginUsername;
    std::string AccountLoginPassword;
    bool AccountLoginShowPassword = false;
    std::string AccountLoginStatus;
    int AccountLoginState = 0;
    int AccountLoginRequestID = -1;
    bool AccountLoginRememberReady = false;
    std::string AccountLoginRememberCheckedName;
    std::string AccountLoginRememberProbeName;
    int AccountLoginRememberCheckedScope = -1;
    int AccountLoginRememberProbeScope = -1;
    int64_t AccountLoginRememberProbeAt = 0;

    // Withdrawal of control.
    std::string ControlReleaseStatus;
    bool ControlReleasePending = false;
    bool ControlReleaseUncertain = false;
    int64_t ControlReleaseStartedMS = 0;
    uint32_t ControlReleaseHigh = 0;
    uint32_t ControlReleaseLow = 0;
    int ControlReleaseTurn = 0;

    // Crossing-routes cache of the cheat overlay; -1 forces a rebuild.
    int CrossingConnectionCount = 0;
    std::vector<int> CrossingConnectionAAR;  // lower star index of each listed route
    std::vector<int> CrossingConnectionBAR;  // its higher star index
    int CrossingConnectionCacheStarCount = -1;
    int CrossingConnectionCacheKnownCount = -1;
    int CrossingConnectionCacheEdgeCount = -1;
    int CrossingConnectionCacheSignatureA = -1;
    int CrossingConnectionCacheSignatureB = -1;

    // Star looks on the map: whether glows, coronas and flares show, and the loaded star art
    // (-1 where a file was not there).
    bool StarEffectsEnabled = true;
    int StarVisualBodyDiameterPixels = 194;
    std::array<int, 8> StarVisualBodySpriteAR{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, 5> StarVisualFlareSpriteAR{-1, -1, -1, -1, -1};
    // Orbiting fleet icons: the fleet signature each star's icons were seeded for (-1 none)
    // and each icon's orbit seed. 10000 stars is more than any galaxy a snapshot admits.
    std::vector<int64_t> OrbitFleetSignatureAR = std::vector<int64_t>(10000, -1);
    std::vector<std::vector<int>> OrbitVisualSeedAR;
    // The map's scene; none until the map first draws, replaced whole at each rebuild.
    std::optional<MapDrawScene> MapDrawCache;
    // The territory overlay's cache; absent until the overlay first draws in a running game.
    std::optional<TerritoryCacheRecord> TerritoryCache;
};

// Creation: the defaults above, the client's rule tables, then the status line.
void scr_ClientControllerCreate(Game& g);
