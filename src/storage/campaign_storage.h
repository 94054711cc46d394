// CampaignStorage: this build's save formats, the data root's save roots, the open campaign's
// folder, and the state of the save writer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct Game;

struct CampaignStorage {
    // This host's campaign folder root; generation failure dumps go to its GenerationFailures.
    std::string SaveRoot;
    // Reason text of the last failed storage operation.
    std::string SaveLastError;
    // The text file the current save writer has open (a file handle, -1 none).
    int SaveFile = -1;
    // The lines of a writer that replaces its file whole (SaveFile = kSaveFileCollect).
    std::string SaveFileText;
    // Formats and baseline of this build, the data root and its save roots, the open
    // campaign's folder and the checkpoint last written or loaded.
    int SaveFormatVersion = 6;
    int MinimumSaveFormatVersion = 6;
    int SaveDataBaselineVersion = 6;
    int MinimumCompatibleCacheBuildID = 45;
    bool SaveReady = false;
    std::string LegacySaveRoot;
    std::string HostedGamesRoot;
    std::string JoinedGamesRoot;
    std::string CampaignFolderName;
    std::string CampaignRoot;
    std::string SaveLastMasterPath;
    // True only while stored submissions are taken in for a campaign on disk: acceptance then
    // takes an existing inbox file as the seat's own and neither saves, resolves nor broadcasts.
    bool InboxImportMode = false;
    // A round whose publication could not store all it published (a full disk): the campaign
    // and round, and which stores are owed (kOwedCheckpoint, kOwedDeliveries). The host stores
    // them again until they succeed or the round is published anew.
    uint32_t PublicationOwedHigh = 0, PublicationOwedLow = 0;
    int PublicationOwedTurn = 0;
    int PublicationOwed = 0;
    int64_t PublicationRetryMS = -1;  // the last retry's run-clock time, -1 none yet
    // The directory's deadline table, told of each beginning checkpoint a directory host
    // writes (high, low, turn, deadline; turn 0 removes the row); set by the directory.
    std::function<bool(Game&, double, double, double, double)> scr_ServerDeadlineUpsert;
};
