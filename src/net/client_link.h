// ClientLink: a client's connection to its host, its sign-in, and the upload of an offline
// draft on reconnect.
#pragma once
#include <cstdint>

struct ClientLink {
    int ClientSocket = -1;
    // The client's verification: 0 none, 1 approving the account challenge, 2 its verdict
    // (or a device proof's) awaited, 3 verified, negative failed.
    int ClientAuthState = 0;
    // A directory client has asked for a saved galaxy and waits for it.
    bool DirectoryResumePending = false;
    bool ClientConnectionReady = false;
    bool UploadAfterReconnect = false;
    uint32_t ReconnectCampaignHigh = 0;
    uint32_t ReconnectCampaignLow = 0;
    int ReconnectTurn = 0;
    bool ReconnectDispositionKnown = false;
    bool ReconnectPriorAccepted = false;
    int ReconnectMissedTurn = 0;
};
