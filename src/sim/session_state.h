// The host session's records: mode and phase, the campaign it holds, and that campaign's outcome.
#pragma once
#include <cstdint>
#include <string>

// Session fields the turn rules read, the host's own seat and the turn deadline.
struct SessionState {
    // Set on a dedicated host: nothing is drawn and work slices get 12 ms.
    bool DedicatedRenderDisabled = false;
    // Run clock of the last background pass over stored campaigns.
    double LastInboxProcess = 0;
    // The build's compatibility number, carried in every message header and failure dump.
    uint32_t BuildID = 2000004;

    int NetworkMode = 0;   // 0 none, 1 hosting, 2 connected client, 4 offline draft
    int SessionPhase = 0;  // 0 lobby, 1 game running
    bool DevelopmentMode = false;
    // A host setting: players' cheat requests are served outside solo games and development.
    bool PlayerCheatsAllowed = false;
    int HostPlayerSlot = 0;  // the host's own seat, -1 none
    bool HostParticipates = false;
    int LocalPlayerID = 0;
    bool DirectoryHostActive = false;
    // The round the turn deadline belongs to and its calendar date-time in days.
    int TurnDeadlineTurn = 0;
    double TurnDeadlineDateTime = 0;
    // Run clock at which the next NPC-only round may resolve.
    double PostHumanNextResolveMS = 0;
};

// Campaign identity and the session options that snapshots carry. A pure client holds the
// options its last snapshot brought.
struct CampaignIdentity {
    uint32_t CampaignIDHigh = 0;  // the creation day number
    uint32_t CampaignIDLow = 0;
    std::string GalaxyName;
    bool LoadedCampaign = false;  // the session holds a campaign restored from a checkpoint
    int NextPlayerID = 1;         // the next lobby seat to hand out
    int TurnTimeLimitDays = 1;
    int OpponentVisibilityMode = 0;  // 0 "Anonymous", 1 "Casual", 2 "Friendly"
};

// Campaign outcome; saved with the master checkpoint.
struct CampaignOutcome {
    bool CampaignTerminal = false;
    int CampaignTerminalReason = 0;  // 1 one NPC faction left, 2 none, 3 round cap, 4 one human
    int CampaignWinnerPlayerID = 0;
    bool PostHumanContinuationActive = false;
    int PostHumanStartTurn = 0;
    int PostHumanRoundsResolved = 0;
};
