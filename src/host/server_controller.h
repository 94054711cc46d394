// The host and session object: network mode, roster, order and result rows, deadlines.
#pragma once
#include <cstdint>
#include <string>

struct obj_ServerController {
    // Set on a dedicated host: nothing is drawn and work slices get 12 ms.
    bool DedicatedRenderDisabled = false;

    // The ten routed variables filled by the campaign probe; a job carries its own copy.
    std::string RoutedCampaignPath;
    std::string RoutedCampaignName;
    double RoutedTurn = 0;
    double RoutedPlayerID = 0;
    double RoutedOpaqueHigh = 0;
    double RoutedOpaqueLow = 0;
    double RoutedSubmitted = 0;
    double RoutedPlayerCount = 0;
    double RoutedRaceID = 0;
    double RoutedHomeID = 0;

    // Run clock of the last background pass over stored campaigns.
    double LastInboxProcess = 0;

    // Galaxy generation: the last failure's text (a dump path and stage, or the write failure).
    std::string GalaxyGenerationError;
    // This host's campaign folder root; generation failure dumps go to its GenerationFailures.
    std::string SaveRoot;
    // The build's compatibility number, carried in every message header and failure dump.
    uint32_t BuildID = 2000004;
};
