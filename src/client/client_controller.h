// The client's model of one seat: its world mirror, drafts and status line.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "client/client_world_mirror.h"
#include "sim/order_row.h"
#include "sim/world_state.h"

// Its own copy of the rule tables, built at its creation (scr_InitShipLibrary and
// scr_InitStructureLibrary on itself), so holder operations run on it unchanged.
struct obj_ClientController : RuleTables, ClientWorldMirror, ClientResultRows {
    // The status line every subsystem writes its messages to (texts already looked up).
    std::string OrderStatus;

    // The seat this client plays (0 none) and the flags the post-human hand-over clears.
    int LocalPlayerID = 0;
    bool EliminationReturnPending = false;
    bool SubmissionPending = false;

    // The seat's view of the session, written by each applied snapshot.
    std::string LocalPlayerName;
    // The name remembered in the identity ini, offered by the name prompts.
    std::string SavedPlayerName;
    // The TextEntry dialog a session command opens (purpose, prompt, text, typed buffer) and
    // whether the sign-in dialog is open.
    bool TextEntryOpen = false;
    std::string TextEntryPurpose;
    std::string TextEntryPrompt;
    std::string TextEntryText;
    std::string TextEntryTyped;
    bool AccountLoginOpen = false;
    int LobbyRaceID = 0;
    int SessionPhase = 0;
    uint32_t CampaignIDHigh = 0;
    uint32_t CampaignIDLow = 0;
    bool SubmittedTurn = false;
    bool UndoSubmissionPending = false;
    bool ControlReleaseUncertain = false;
    int CurrentTurnOrder = 0;
    int CurrentTurnOrderCount = 0;
    int LocalHomeworldStarID = 0;
    bool VictoryOpen = false;
    bool VictoryReportOpen = false;
    int VictoryRound = 0;
    bool VictoryPeakKnown = false;
    int VictoryPeakStars = 0;

    // Menus and lists that a new turn closes or resets.
    bool ColorSelectOpen = false;
    bool ChoosingTarget = false;
    int PlanningInspectStarID = 0;
    bool PurchaseMenuOpen = false;
    bool MoveShipMenuOpen = false;
    bool TurnLogOpen = false;
    bool MoveKindDraft = false;
    bool ViewingHistoricalLog = false;
    int ReviewIndex = 0;
    int TurnLogCategory = 0;
    int PendingCategory = 0;
    std::array<int, 3> PendingSelectedAR{-1, -1, -1};
    std::array<int, 3> PendingScrollAR{0, 0, 0};
    std::array<int, 3> TurnLogSelectedAR{-1, -1, -1};
    std::array<int, 3> TurnLogScrollAR{0, 0, 0};

    // The order draft.
    std::vector<OrderRow> PendingOrderAR = std::vector<OrderRow>(kMaxOrderRows, OrderRow{});
    int PendingCount = 0;
    int PendingTurn = 0;
};
