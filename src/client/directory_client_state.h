// DirectoryClientState: the directory client's lobby list rows, the seats of the lobby the
// player sits in, its memberships and saved-galaxy rows, the offline target, the notices
// received, and the seams into higher layers.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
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

// A galaxy or lobby remembered on another directory server.
struct DirectoryOtherRow {
    std::string address;
    int port = 0;
    std::string label;
    std::string endpoint;  // address in lower case, ":", port
    uint32_t high = 0;
    uint32_t low = 0;
    bool started = false;  // a saved galaxy, else a lobby not yet started
};

// The cached campaign to open offline when an open request or a server switch fails.
struct DirectoryOfflineTargetRecord {
    std::string path;
    std::string address;
    int port = 0;
    uint32_t high = 0;
    uint32_t low = 0;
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
    std::vector<DirectoryOtherRow> DirectoryOtherRows;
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
    // Per resume row: a turn above the last one opened; the player's orders not yet in.
    std::vector<bool> DirectoryResumeNewAR;
    std::vector<bool> DirectoryResumeTurnReadyAR;
    std::optional<DirectoryOfflineTargetRecord> DirectoryOfflineTarget;

    // Lobby notices received, oldest first.
    std::vector<int> DirectoryNoticeCodeAR;
    std::vector<uint32_t> DirectoryNoticeHighAR;
    std::vector<uint32_t> DirectoryNoticeLowAR;
};
