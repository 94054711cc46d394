// DirectoryClientState: the directory client's lobby list rows, the seats of the lobby the
// player sits in, its memberships and saved-galaxy rows, the notices received, and the seams
// into the memberships and resume parts of the directory client.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Game;

inline constexpr int kDirectoryClientListRows = 32;
inline constexpr int kDirectoryNoticeKeep = 32;

// One lobby or galaxy row remembered for this server.
struct DirectoryClientRow {
    uint32_t high = 0;
    uint32_t low = 0;
    std::string label;
};

// Operations of the memberships and resume parts that the messages and verbs call; an unset
// one is not in this build and is skipped (nothing remembered, no offline target).
struct DirectoryClientSeams {
    std::function<void(Game&)> scr_ClientDirectoryRememberLobby;
    std::function<void(Game&, uint32_t high, uint32_t low)> scr_ClientDirectoryForgetLobby;
    std::function<void(Game&, const std::vector<DirectoryClientRow>&, bool pending)>
        scr_ClientDirectoryRememberRows;
    std::function<int(Game&)> scr_ClientDirectoryCombinedCount;
    std::function<bool(Game&, const std::string& host, int port, uint32_t high, uint32_t low)>
        scr_ClientResumeOfflineTarget;
    std::function<bool(Game&)> openOfflineTarget;
    std::function<void(Game&)> dropOfflineTarget;
    std::function<void(Game&, const std::string& endpoint, uint32_t high, uint32_t low)>
        scr_ClientDirectorySwitchServer;
};

struct DirectoryClientState {
    std::vector<uint32_t> DirectoryClientHighAR =
        std::vector<uint32_t>(kDirectoryClientListRows, 0);
    std::vector<uint32_t> DirectoryClientLowAR = std::vector<uint32_t>(kDirectoryClientListRows, 0);
    std::vector<uint32_t> DirectoryClientMembersAR =
        std::vector<uint32_t>(kDirectoryClientListRows, 0);
    std::vector<uint32_t> DirectoryClientCapacityAR =
        std::vector<uint32_t>(kDirectoryClientListRows, 0);
    std::vector<uint32_t> DirectoryClientSizeAR =
        std::vector<uint32_t>(kDirectoryClientListRows, 0);
    std::vector<uint32_t> DirectoryClientDaysAR =
        std::vector<uint32_t>(kDirectoryClientListRows, 0);
    std::vector<std::string> DirectoryClientNameAR =
        std::vector<std::string>(kDirectoryClientListRows);

    // Seats of the lobby the player sits in, as its last snapshot showed them.
    std::vector<int> DirectoryClientConnectedAR;
    std::vector<int> DirectoryClientReadyAR;
    std::vector<int> DirectoryClientRaceAR;
    std::vector<std::string> DirectoryClientPlayerNameAR;

    // Lobbies where this account holds a seat, and other servers' rows.
    std::vector<DirectoryClientRow> DirectoryPendingRows;
    std::vector<DirectoryClientRow> DirectoryOtherRows;
    std::string DirectoryOtherRowsScope;
    std::string DirectorySwitchEndpoint;
    std::string DirectorySwitchScope;
    uint32_t DirectorySwitchHigh = 0;
    uint32_t DirectorySwitchLow = 0;

    // The saved-galaxy list and its polling.
    std::vector<uint32_t> DirectoryResumeHighAR;
    std::vector<uint32_t> DirectoryResumeLowAR;
    bool DirectoryResumePollInFlight = false;
    int64_t DirectoryResumePollStartedMS = 0;
    int64_t DirectoryResumeNextPollMS = 0;
    int64_t DirectoryResumeStartedMS = 0;

    // Lobby notices received, oldest first.
    std::vector<int> DirectoryNoticeCodeAR;
    std::vector<uint32_t> DirectoryNoticeHighAR;
    std::vector<uint32_t> DirectoryNoticeLowAR;

    DirectoryClientSeams DirectoryClientSeamsSet;
};
