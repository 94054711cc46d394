// Remembered sign-in: the device store reached through eight operation codes, the hold, the
// record form, the block list, and the remembered sign-in and forget requests.
#pragma once
#include <string>
#include <string_view>

struct Game;

// Store state beside the remembered fields the requests read (SharedAuthRememberFields).
struct SharedAuthRememberStore {
    bool SharedAuthRememberEnabled = false;
    std::string SharedAuthRememberKey;  // a secret: memory only, while held
    std::string SharedAuthRememberBlockedNames;
    int SharedAuthRememberAvailableFunction = -1;
    int SharedAuthRememberStatusFunction = -1;
    int SharedAuthRememberClearFunction = -1;
    int SharedAuthRememberLockFunction = -1;
    int SharedAuthRememberUnlockFunction = -1;
    int SharedAuthRememberReadFunction = -1;
    int SharedAuthRememberWriteFunction = -1;
    int SharedAuthRememberDeleteFunction = -1;
};

// The call's result as text (the read returns the record; every other call a number).
struct RememberCallResult {
    double number = -1;
    std::string text;
};

bool scr_SharedAuthRememberInit(Game& g);
RememberCallResult scr_SharedAuthRememberCall(Game& g, int code, int scope = 0,
                                              const std::string& username = {},
                                              const std::string& third = {}, double fourth = 0);
bool scr_SharedAuthRememberAcquire(Game& g, std::string_view username, int waitMs = 5000);
bool scr_SharedAuthRememberUnlock(Game& g);
// Stores the record from a successful sign-in answer (its body text, parsed here).
bool scr_SharedAuthRememberStore(Game& g, const std::string& answerJson);
// The stored record "v2|key|secret|expiry": key and secret non-empty, no further bar. False
// leaves key and secret empty.
bool sharedAuthRememberRecordParse(std::string_view record, std::string& key, std::string& secret);
bool scr_SharedAuthRememberForUsername(Game& g, std::string_view username);
std::string scr_SharedAuthRememberBlockID(Game& g, std::string_view username);
bool scr_SharedAuthRememberBlocked(Game& g, std::string_view username);
void scr_SharedAuthRememberBlock(Game& g, std::string_view username);
void scr_SharedAuthRememberUnblock(Game& g, std::string_view username);
void scr_SharedAuthRememberDelete(Game& g, int scope, const std::string& username);
int scr_SharedAuthBeginRemembered(Game& g, std::string_view username);
int scr_SharedAuthBeginRememberForget(Game& g, std::string_view username);
// The current service scope: 1 with the local development service, else 0.
int sharedAuthRememberScope(Game& g);
// The network close's share: the hand-over of an uncertain request and the block list.
void sharedAuthRememberRelease(Game& g);
std::string sharedAuthLower(std::string_view s);
