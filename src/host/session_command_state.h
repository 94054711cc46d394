// Session command state of obj_ServerController: the title switches the commands read, the
// connection attempt under way, the private-seat client state a join forgets, the inert port
// mapper's fields, and the seams into subsystems the commands lead to.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct Game;

// Operations of other subsystems that session commands call; an unset one is not in this
// build and its command answers with the status text of its failure path.
struct SessionSeams {
    // The title screens: the row to select, whether the play and new-game menus open.
    std::function<void(Game&, int row, bool play, bool newGame)> scr_TitleHierarchyReturn;
    // Whether an address is the maker's service.
    std::function<bool(Game&, const std::string& host, int port)> scr_KeswynGameEndpoint;
    // True when it opened the sign-in dialog because the player is not signed in.
    std::function<bool(Game&, const std::string& purpose)> scr_SharedAuthRequireLogin;
    std::function<void(Game&)> scr_PrivatePairClearClient;
    // The client's campaign caches listed into the chooser rows; their count.
    std::function<int(Game&)> scr_ClientListCampaignCaches;
    // The developer host command (the test galaxy).
    std::function<void(Game&, const std::string& command)> scr_ServerCommand;
    std::function<bool(Game&)> scr_ServerDeadlineRebuild;
    std::function<bool(Game&)> scr_ServerLobbyRestore;
    std::function<bool(Game&, double high, double low)> scr_PrivateDirectoryArchiveWithCampaign;
};

// Which connect a pending client socket belongs to.
enum class SessionConnectKind : int { None = 0, Join = 1, Reconnect = 2 };

struct SessionCommandState {
    // Switches of the application object that the title screens set.
    bool StartupDirectCreate = false;
    bool StartupHostModeEnabled = false;
    bool StartupTitleHierarchyActive = false;
    int StartupPresentationPhase = 0;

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
