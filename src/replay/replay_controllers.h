// State of the combat replay and turn replay viewers.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/drawing.h"

// The combat replay viewer. Exists: the viewer is open (its object exists); the input chain
// gives it every frame then. The playback and drawing live with the screens.
struct obj_CombatReplay {
    bool Exists = false;

    std::string ReplayText;
    bool ReplayLoaded = false;
    Rgb ReplayAttackerColor{0x50, 0xAA, 0xFF};
    Rgb ReplayDefenderColor{0xFF, 0x91, 0x46};
    int ReplayTurnPosition = 0;
    int ReplayEraAR[2] = {1, 1};
    Rgb ReplayMainAR[2], ReplayTrimAR[2], ReplayHighlightAR[2];
    int ReplaySideCountAR[2] = {0, 0};
    int ReplaySideGroupCountAR[2] = {0, 0};
    // Per side, slot = ship type, or ship type count + structure type.
    std::vector<int> ReplayLookupStartAR[2], ReplayLookupCountAR[2];
    int ReplayEntityCount = 0;
    int ReplayEventCount = 0;
    bool ReplayDenseMode = false;
    double ReplayLayoutWidth = -1, ReplayLayoutHeight = -1;
    // The fleet image is the one thing drawing changes, hence mutable.
    mutable bool ReplayFleetSurfaceDirty = true;

    // One entry per unit, in creation order.
    std::vector<int> ReplayEntitySideAR, ReplayEntityKindAR, ReplayEntityTypeAR;
    std::vector<char> ReplayEntityAliveAR, ReplayEntityVisibleAR;
    std::vector<int> ReplayEntityVisualEraAR;
    std::vector<double> ReplayEntityFlashAR, ReplayEntityExplosionAR, ReplayEntityRevealAR;
    std::vector<char> ReplayEntityPendingDestroyAR, ReplayEntityEffectActiveAR;
    std::vector<int> ReplayEntityGroupAR, ReplayEntitySideIndexAR;
    std::vector<double> ReplayEntityDistanceAR, ReplayEntityVerticalAR;
    std::vector<double> ReplayEntityXAR, ReplayEntityYAR, ReplayEntityScaleAR;

    // One entry per event record; seven numbers per event.
    std::vector<char> ReplayEventKindAR;
    std::vector<int64_t> ReplayEventDataAR;

    // Playback.
    bool ReplayPaused = false, ReplayFinished = false;
    double ReplaySpeed = 1;
    double ReplayIntro = 0, ReplayIntroDuration = 0;
    double ReplayTimer = 20;
    int ReplayEventIndex = 0;
    int ReplayRound = 0;
    bool ReplayFirstStrike = false;
    bool ReplayShotActive = false;
    int ReplayShotSource = -1, ReplayShotTarget = -1, ReplayShotPreviousTarget = -1;
    double ReplayShotStartX = 0, ReplayShotStartY = 0, ReplayShotEndX = 0, ReplayShotEndY = 0;
    double ReplayShotProgress = 0;
    int ReplayShotHitStart = 0, ReplayShotHitStop = 0;
    bool ReplayShotCritical = false, ReplayShotCrippling = false;

    bool ReplayVolleyActive = false;
    int ReplayVolleyCount = 0;
    double ReplayVolleyClock = 0, ReplayVolleyInterval = 12;
    std::vector<int> ReplayVolleyShotAR, ReplayVolleySourceAR, ReplayVolleyNextAR,
        ReplayVolleyStopAR, ReplayVolleyPreviousTargetAR, ReplayVolleySideOrdinalAR,
        ReplayVolleyStartActionAR;
    std::vector<double> ReplayVolleyStartAR, ReplayVolleyImpactAR, ReplayVolleyProgressAR;
    std::vector<char> ReplayVolleyDoneAR;
    int ReplayVolleySideLaneCountAR[2] = {0, 0};
    int ReplayVolleySideHitsAR[2] = {0, 0};
    int ReplayVolleySideStrideAR[2] = {1, 1};
    int ReplayVolleyActionCountAR[2] = {0, 0};
    int ReplayVolleyActionCursorAR[2] = {0, 0};
    std::vector<int> ReplayVolleyActionLaneAR[2], ReplayVolleyActionEventAR[2];
    std::vector<int> ReplayVolleyDrawLaneAR;
    int ReplayVolleyDrawCount = 0;

    std::vector<int> ReplayActiveEffectEntityAR;
    int ReplayActiveEffectCount = 0;

    int ReplayArcCount = 0;
    std::vector<int> ReplayArcSourceAR, ReplayArcTargetAR;
    std::vector<double> ReplayArcStartXAR, ReplayArcStartYAR, ReplayArcEndXAR, ReplayArcEndYAR,
        ReplayArcLifeAR;
    std::vector<int64_t> ReplayArcSeedAR;

    mutable int ReplayFleetSurface = -1;
};

// The replay sound, shared by both viewers: on until toggled (never saved), built once.
struct ReplaySoundGlobals {
    std::optional<bool> ReplaySoundEnabled;
    bool ReplaySoundID = false;  // the sound was built
    std::vector<int16_t> ReplaySoundBuffer;
    int64_t ReplaySoundLast = -1000;
};

// Most events one turn replay holds; appends past it are refused.
inline constexpr int kTurnReplayMaxEvents = 4096;

// The turn replay viewer: the last round's events, a copy taken at opening, played on the
// viewer's own copy of the map. Exists: the viewer is open.
struct obj_TurnReplay {
    bool Exists = false;

    bool TurnLoaded = false;
    int TurnRound = 0;
    int TurnEventCount = 0;
    bool TurnTruncated = false;
    // Per event.
    std::vector<char> TurnKindAR;  // 'F', 'P', 'O' or 'B'
    std::vector<int> TurnPhaseAR, TurnPositionAR;
    std::vector<std::string> TurnLabelAR, TurnCombatAR;
    std::vector<std::array<int64_t, 10>> TurnDataAR;
    // Per event its nodes, three numbers each (star id, x, y); empty for other kinds.
    std::vector<std::vector<int64_t>> TurnNodeAR;

    int TurnIndex = 0;
    double TurnClock = 0, TurnSpeed = 1;
    bool TurnPaused = false, TurnFinished = false;
    bool TurnWaitingBattle = false, TurnBattleResolved = false;
    double TurnSceneX = 0, TurnSceneY = 0;
    bool TurnSceneKnown = false;

    // The units left after the last battle.
    struct Survivor {
        int kind = 0;  // 0 a ship, above 0 a structure
        int type = 0;
        Rgb main, trim, highlight;
    };
    int TurnSurvivorCount = 0;
    std::vector<Survivor> TurnSurvivorAR;
    bool TurnSurvivorsKnown = false;

    // The structures bought so far: a purchase event's ten numbers, the last one its state
    // (0 under construction, 1 built, 2 removed).
    int TurnScaffoldCount = 0;
    std::vector<std::array<int64_t, 10>> TurnScaffoldAR;

    // The viewer's copy of the map, per star of the client mirror at opening.
    int TurnMapCount = 0;
    std::vector<char> TurnMapKnownAR;
    std::vector<double> TurnMapXAR, TurnMapYAR;
    std::vector<int> TurnMapIDAR, TurnMapLinkCountAR;
    std::vector<std::vector<int>> TurnMapLinkAR;

    double TurnSavedCameraX = 0, TurnSavedCameraY = 0, TurnSavedScale = 1;
    int TurnCameraEvent = -1;
    double TurnCameraWidth = 0, TurnCameraHeight = 0;
};
