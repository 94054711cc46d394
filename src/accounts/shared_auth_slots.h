// Request slots: the fixed table in which game-challenge requests run side by side, and the
// three challenge requests (create, approve, redeem) with the handling of their answers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Game;
struct HttpCompletion;

// The slot table, parallel arrays on obj_ServerController sized once by the session's
// initialisation. A free slot holds the free value in every field.
struct SharedAuthSlots {
    std::vector<int> SharedAuthRequestStateAR;  // 0 free, 1 pending, 2 done, -1 failed
    std::vector<int> SharedAuthRequestIDAR;     // -1 free, -2 reserved and not yet started
    std::vector<int> SharedAuthRequestKindAR;
    std::vector<int> SharedAuthRequestOwnerAR;  // a peer key, or -1 for the local client
    std::vector<std::string> SharedAuthRequestErrorAR;
    std::vector<std::string> SharedAuthRequestChallengeIDAR;
    std::vector<std::string> SharedAuthRequestRedeemSecretAR;  // a secret: never logged
    std::vector<int64_t> SharedAuthRequestExpiresMSAR;
    std::vector<int> SharedAuthRequestAccountIDAR;
};

// Sizes the table to SharedAuthRequestCapacity with every slot free.
void sharedAuthSlotsReset(Game& g);

int scr_SharedAuthRequestReserve(Game& g, double kind, int owner);
int scr_SharedAuthRequestFind(Game& g, int requestId);
bool scr_SharedAuthRequestRelease(Game& g, double slot);
bool scr_SharedAuthRequestReleaseOwner(Game& g, int owner);
bool scr_SharedAuthRequestClearAll(Game& g);

int scr_SharedAuthBeginChallengeCreate(Game& g, int owner = -1);
int scr_SharedAuthBeginChallengeApprove(Game& g, std::string challengeId, int owner = -1);
int scr_SharedAuthBeginChallengeRedeem(Game& g, std::string challengeId, std::string redeemSecret,
                                       int owner = -1);
bool scr_SharedAuthChallengeHTTPEvent(Game& g, double slot, const HttpCompletion& c);
