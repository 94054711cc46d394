// Network state of obj_ServerController: modes' companions, timing, addresses, peer slots,
// the client's connection, hosting flags, the screens and directory client the start-up
// resets, the connection trace, and the seams and handler table of the networking core.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/message_catalogue.h"
#include "net/network_seams.h"

inline constexpr int kPeerSlotCount = 225;
inline constexpr int kRecentHostRows = 3;
// The maker's game and directory server: a setting of the build.
inline constexpr const char* kDefaultServerAddress = "game.quorvane.example";
inline constexpr int kDefaultGamePort = 6510;
inline constexpr int kInternalChannelPort = 6514;
// A connection that has neither registered nor been admitted is dropped after this long, or
// after the longer limit while a seat proof, a pairing or an approval is pending for it.
inline constexpr int64_t kUnregisteredPeerLimitMS = 20000;
inline constexpr int64_t kUnregisteredPendingLimitMS = 65000;

// Timing, build and addresses.
struct NetworkTimingAndAddresses {
    uint32_t ReleaseBuildID = 30;
    int ConnectionHeartbeatMS = 2000;
    int ConnectionHandshakeTimeoutMS = 12000;
    int ConnectionPeerTimeoutMS = 20000;
    int MaxHumanPlayers = kPeerSlotCount;

    int GameListenPort = kDefaultGamePort;
    std::string HostAddress;
    int HostPort = kDefaultGamePort;
    std::string KeswynHostAddress;
    int KeswynHostPort = kDefaultGamePort;
    std::string LastJoinAddress;
    int LastJoinPort = kDefaultGamePort;
    std::string PendingJoinAddress;
    int PendingJoinPort = kDefaultGamePort;
    std::string DetectedHostAddress;
    int ParsedHostPort = kDefaultGamePort;
    std::string NetworkSettingsPath;
    std::vector<std::string> RecentHostAddressAR = std::vector<std::string>(kRecentHostRows);
    std::vector<int> RecentHostPortAR = std::vector<int>(kRecentHostRows, kDefaultGamePort);
    std::vector<std::string> RecentHostGalaxyAR = std::vector<std::string>(kRecentHostRows);
    std::vector<int> RecentHostIntentAR = std::vector<int>(kRecentHostRows, 1);
    std::vector<double> RecentHostUsedAR = std::vector<double>(kRecentHostRows, 0);
    int RecentHostCount = 0;
};

// Per peer slot (0 to 224): what a host knows of each connection besides its socket and the
// campaign binding. PeerAuthRedeemSecretAR is a secret and never reaches a log.
struct NetworkPeerSlots {
    std::vector<int64_t> LastPeerSeenAR = std::vector<int64_t>(kPeerSlotCount, 0);
    // When the connection was accepted: the unregistered-peer limit counts from it.
    std::vector<int64_t> PeerAcceptedMSAR = std::vector<int64_t>(kPeerSlotCount, 0);
    std::vector<int> PeerAuthKeyAR = std::vector<int>(kPeerSlotCount, 0);
    // 2 account challenge offered, 3 redeeming, 4 verified, 5 private challenge sent, -1 failed.
    std::vector<int> PeerAuthStateAR = std::vector<int>(kPeerSlotCount, 0);
    std::vector<int> PeerAuthRequestIDAR = std::vector<int>(kPeerSlotCount, -1);
    std::vector<std::string> PeerAuthChallengeIDAR = std::vector<std::string>(kPeerSlotCount);
    std::vector<std::string> PeerAuthRedeemSecretAR = std::vector<std::string>(kPeerSlotCount);
    std::vector<int64_t> PeerAuthAccountIDAR = std::vector<int64_t>(kPeerSlotCount, 0);
    std::vector<int64_t> PeerAuthDeadlineMSAR = std::vector<int64_t>(kPeerSlotCount, 0);
    std::vector<int64_t> PrivateDirectoryOriginalGuestAR = std::vector<int64_t>(kPeerSlotCount, 0);
    // A directory host's lobby seat of each connection (-1 none) and the account a campaign
    // binding was made for.
    std::vector<int> PeerLobbyAR = std::vector<int>(kPeerSlotCount, -1);
    std::vector<int> PeerLobbySeatAR = std::vector<int>(kPeerSlotCount, -1);
    std::vector<int64_t> PeerCampaignAccountAR = std::vector<int64_t>(kPeerSlotCount, 0);
    int NextPeerAuthKey = 1;
};

// The client's connection to its host.
struct NetworkClientConnection {
    int ServerSocket = -1;  // the host's listener
    // The host's last listen was refused (its port taken): nobody else can join until a retry.
    bool HostListenRefused = false;
    bool ClientRegistrationConfirmed = false;
    bool ProfileSent = false;
    bool ClientKeswynAuthentication = false;  // the connection needs account verification
    int ClientAuthRequestID = -1;
    std::string ClientAuthChallengeID;
    int64_t ConnectionProgressSeen = 0;  // last sign of life from the host
    bool ConnectionRetryAvailable = false;
    int ConnectionRetryIntent = 0;
    std::string ConnectionRetryName;
    bool ConnectionHostRemembered = false;
    int JoinIntent = 0;         // 1 new player, 2 previous seat
    int64_t LastBroadcast = 0;  // last heartbeat period
};

// Hosting flags, and fields of neighbouring subsystems that the networking core reads.
struct NetworkHostingFlags {
    bool PrivateDirectoryHostActive = false;
    std::string PrivateDirectorySavedRoot;  // the save root a private directory replaced
    bool DedicatedStartupPending = false;
    bool DedicatedReadyReported = false;
    bool OfficialNotificationsEnabled = false;
    bool HostUPnPEnabled = false;
    bool HostUPnPDevelopmentGate = false;
    bool DirectoryClientFeatureEnabled = false;
    int64_t LastAutoPassAttemptMS = 0;
    bool PostHumanContinuationEnabled = false;  // nothing enables it
    // Set by the account and private-seat subsystems.
    bool SharedAuthIntegrationEnabled = false;
    bool PrivateDirectoryClient = false;
    std::string PrivatePairCode;  // a pairing code waiting to be redeemed; a secret
    int64_t PrivateSeatApprovalUntil = 0;
    int PrivateSeatRequestSerial = 0;
    // The directory's defaults for new lobbies.
    int DirectoryDefaultSectorWidth = 5;
    int DirectoryDefaultSectorHeight = 5;
    int DirectoryDefaultSectorCount = 25;
    int DirectoryDefaultSeatCapacity = 13;
};

// Screen flags and stored-campaign chooser state that the start-up resets.
struct NetworkScreenState {
    int CampaignSelectPurpose = 0;
    int CampaignChoiceCount = 0;
    int CampaignChoiceIndex = 0;
    int CampaignChoiceScroll = 0;
    int CampaignRowsPerPage = 3;
    bool CampaignPreviewAllowed = false;
    bool CampaignPreviewReady = false;
    int CampaignPreviewStarCount = 0;
    int CampaignPreviewLinkCount = 0;
    int HostModeChoice = 0;
    int NetworkPortCheckState = 0;
    bool TestScenarioStartup = false;
    int TestScenarioID = 0;
};

// The directory client of the join screens.
struct NetworkDirectoryClient {
    bool DirectoryClientActive = false;
    int DirectoryClientPurpose = 0;
    int DirectoryClientPage = 0;
    int DirectoryClientRowsPerPage = 4;
    bool DirectoryConnectPending = false;
    bool DirectoryClientListRequested = false;
    bool DirectoryClientListReady = false;
    int DirectoryClientListCount = 0;
    int DirectoryResumeCount = 0;
    bool DirectoryResumeReady = false;
    int DirectoryResumeCapacity = 4096;
    bool DirectoryClientInLobby = false;
    bool DirectoryClientSnapshotReady = false;
    uint32_t DirectoryClientLobbyHigh = 0;
    uint32_t DirectoryClientLobbyLow = 0;
    bool DirectoryClientCreator = false;
    int DirectoryClientViewerSeat = -1;
    std::string DirectoryClientLobbyName;
    int DirectoryClientTimeDays = 1;
    int DirectoryClientSize = 5;
    bool DirectoryClientPublished = false;
    int DirectoryClientWaitDays = 1;
    bool DirectoryClientAllowShort = false;
    bool DirectoryClientAllowSoloNPC = false;
    bool DirectoryClientAutoStart = false;
    int DirectoryClientAutoStartMinHumans = 13;
    int DirectoryClientExpiryStage = 0;
    int DirectoryNoticeCount = 0;
    bool DirectoryClientNPCs = true;
    int DirectoryClientVisibility = 0;
    int DirectoryClientRosterCount = 0;
    int DirectoryClientReadyCount = 0;
    // The resume list of this account's started galaxies, as the directory last sent it.
    // (DirectoryResumeHighAR/LowAR and the poll's timing are the directory client's.)
    std::vector<int> DirectoryResumeTurnAR, DirectoryResumePlayersAR, DirectoryResumeRaceIDAR,
        DirectoryResumeHomeIDAR;
    std::vector<bool> DirectoryResumeSubmittedAR;
    std::vector<std::string> DirectoryResumeNameAR;
    // (DirectoryOfflineTarget is the directory client's.)
    // Lobby notices (DirectoryNoticeCodeAR and its neighbours) are the directory client's.
};

// The connection trace on the debug log.
struct NetworkConnectionTrace {
    bool AndroidConnectionDiagnosticsEnabled = true;
    int AndroidConnectionTraceCount = 0;
    std::string AndroidConnectionLastState;
};

struct NetworkState : NetworkTimingAndAddresses,
                      NetworkPeerSlots,
                      NetworkClientConnection,
                      NetworkHostingFlags,
                      NetworkScreenState,
                      NetworkDirectoryClient,
                      NetworkConnectionTrace {
    // What the handling subsystems registered for each role and message type.
    NetworkCatalogue NetworkHandlers;
    // The operations of other subsystems that networking calls.
    NetworkSeams NetworkSeamsSet;
};
