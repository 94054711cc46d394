// DirectoryLobbies: a server directory's pre-game lobby table with its seats, and the
// directory's scalars that the lobby initialisation resets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kServerLobbyCapacity = 32;
// A restored lobby may be 15 x 15 sectors: ceil(225 / 2) seats.
inline constexpr int kServerLobbySeatRows = 113;
inline constexpr int kDirectoryDeadlineCapacity = 4096;

// Seats of one lobby, positions 0 to kServerLobbySeatRows - 1; unused positions read empty.
template <class T>
using LobbySeatGrid = std::vector<std::vector<T>>;

template <class T>
LobbySeatGrid<T> lobbySeatGrid(T empty) {
    return LobbySeatGrid<T>(kServerLobbyCapacity, std::vector<T>(kServerLobbySeatRows, empty));
}

struct DirectoryLobbies {
    int ServerLobbyCapacity = kServerLobbyCapacity;
    std::vector<bool> ServerLobbyUsedAR = std::vector<bool>(kServerLobbyCapacity, false);
    std::vector<uint32_t> ServerLobbyIDHighAR = std::vector<uint32_t>(kServerLobbyCapacity, 0);
    std::vector<uint32_t> ServerLobbyIDLowAR = std::vector<uint32_t>(kServerLobbyCapacity, 0);
    std::vector<std::string> ServerLobbyNameAR = std::vector<std::string>(kServerLobbyCapacity);
    std::vector<int64_t> ServerLobbyCreatorAccountAR =
        std::vector<int64_t>(kServerLobbyCapacity, 0);
    std::vector<int> ServerLobbyRosterCountAR = std::vector<int>(kServerLobbyCapacity, 0);
    std::vector<int> ServerLobbyTimeDaysAR = std::vector<int>(kServerLobbyCapacity, 1);
    std::vector<int> ServerLobbySizeAR = std::vector<int>(kServerLobbyCapacity, 5);
    std::vector<bool> ServerLobbyPublishedAR = std::vector<bool>(kServerLobbyCapacity, false);
    std::vector<int> ServerLobbyWaitDaysAR = std::vector<int>(kServerLobbyCapacity, 1);
    // Calendar date-times counted in days.
    std::vector<double> ServerLobbyCreatedAtAR = std::vector<double>(kServerLobbyCapacity, 0);
    std::vector<double> ServerLobbyExpiryAtAR = std::vector<double>(kServerLobbyCapacity, 0);
    std::vector<int> ServerLobbyExpiryStageAR = std::vector<int>(kServerLobbyCapacity, 0);
    std::vector<bool> ServerLobbyNPCsAR = std::vector<bool>(kServerLobbyCapacity, true);
    std::vector<bool> ServerLobbyAllowShortAR = std::vector<bool>(kServerLobbyCapacity, false);
    std::vector<bool> ServerLobbyAllowSoloNPCAR = std::vector<bool>(kServerLobbyCapacity, false);
    std::vector<bool> ServerLobbyAutoStartAR = std::vector<bool>(kServerLobbyCapacity, false);
    std::vector<int> ServerLobbyAutoStartMinHumansAR = std::vector<int>(kServerLobbyCapacity, 13);
    std::vector<double> ServerLobbyAutoStartAtAR = std::vector<double>(kServerLobbyCapacity, 0);
    // Run clock before which a failed automatic start is not retried.
    std::vector<int64_t> ServerLobbyStartRetryAtMSAR =
        std::vector<int64_t>(kServerLobbyCapacity, 0);
    std::vector<int> ServerLobbyVisibilityAR = std::vector<int>(kServerLobbyCapacity, 0);
    // A private lobby whose clear failed: its notices went out once, it is hidden from every
    // list and refuses every request, and only the clear is retried.
    std::vector<bool> ServerLobbyClosingAR = std::vector<bool>(kServerLobbyCapacity, false);

    // Seats by lobby slot and position.
    LobbySeatGrid<int64_t> ServerLobbyAccountAR = lobbySeatGrid<int64_t>(0);
    LobbySeatGrid<int> ServerLobbyPeerAR = lobbySeatGrid<int>(-1);
    LobbySeatGrid<std::string> ServerLobbyNameSeatAR = lobbySeatGrid<std::string>({});
    LobbySeatGrid<int> ServerLobbyRaceAR = lobbySeatGrid<int>(0);
    LobbySeatGrid<bool> ServerLobbyReadyAR = lobbySeatGrid<bool>(false);

    int64_t ServerLobbyLastTickMS = -1000;
    // The id of the lobby whose galaxy start-up runs (0, 0 none).
    uint32_t DirectoryStartingHigh = 0;
    uint32_t DirectoryStartingLow = 0;

    // The background scan's place and the deadline table's scalars, reset with the lobbies.
    int DirectoryCampaignScanCursor = 0;
    int DirectoryDeadlineCount = 0;
    int DirectoryDeadlineCapacity = kDirectoryDeadlineCapacity;
    bool DirectoryDeadlineOverflow = false;
    int64_t DirectoryDeadlineLastRunMS = -1000;
    // The deadline rows 0 to DirectoryDeadlineCount - 1; the vectors grow with the rows and
    // are never read past the count, so the reset only needs to clear the count.
    std::vector<uint32_t> DirectoryDeadlineHighAR;
    std::vector<uint32_t> DirectoryDeadlineLowAR;
    std::vector<int> DirectoryDeadlineTurnAR;
    // Calendar date-times counted in days.
    std::vector<double> DirectoryDeadlineAtAR;
    std::vector<double> DirectoryDeadlinePassAR;
    std::vector<int64_t> DirectoryDeadlineRetryMSAR;
};
