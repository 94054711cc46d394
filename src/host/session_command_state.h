// Session command state of obj_ServerController: the title switches the commands read, the
// connection attempt under way, the private-seat client state a join forgets, the inert port
// mapper's fields, and the seams into subsystems the commands lead to.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/state_version.h"

struct Game;

// Operations above the host that session commands call (the screens, the developer tools),
// set by the application's wiring; an unset one (a test's Game wires only what it needs) is
// skipped.
struct SessionSeams {
    // The title screens: the row to select, whether the play and new-game menus open.
    std::function<void(Game&, int row, bool play, bool newGame)> scr_TitleHierarchyReturn;
    // The developer host command (the test galaxy).
    std::function<void(Game&, const std::string& command)> scr_ServerCommand;
};

// Which connect a pending client socket belongs to.
enum class SessionConnectKind : int { None = 0, Join = 1, Reconnect = 2 };

struct SessionCommandState {
    // Moves whenever the network step changes what a screen shows; the layout pass runs again.
    StateVersion NetworkScreenRevision;

    int64_t ConnectionAttemptStarted = 0;
    int64_t LastServerSeen = 0;
    // A connect started and not yet answered, and what its failure goes back to.
    SessionConnectKind PendingConnectKind = SessionConnectKind::None;
    bool PendingConnectPairing = false;

    // The port mapper; this build has none, so it stays unavailable.
    bool PortMapperAvailable = false;
    std::string PortMapperNativeStatus;
    int PortMapperAPIVersion = 0;
    int PortMapperDiscoveryState = 0;
    std::string PortMapperPublicAddress;
    int PortMapperMappingState = 0;
    bool PortMapperMappingOwned = false;
    bool PortMapperMappingCleanupPending = false;
    int PortMapperMappingExternalPort = 0;
    int PortMapperMappingLeaseSeconds = 0;
    int PortMapperMappingErrorCode = 0;
    bool PortMapperMappingRequested = false;
    bool PortMapperMappingRemovalRequested = false;
    int64_t PortMapperMappingLastVerifyMS = 0;
    int64_t PortMapperMappingVerifyIntervalMS = 60000;
    int64_t PortMapperMappingRenewDueMS = 0;
    int PortMapperMappingRequestedLeaseSeconds = 3600;
    std::string PortMapperDiscoveryDetail;
    std::string PortMapperMappingDetail;

    SessionSeams SessionSeamsSet;
};
