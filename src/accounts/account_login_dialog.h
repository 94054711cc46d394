// The sign-in dialog: opening it for a purpose, the player's actions, the per-frame step that
// finishes its request and probes for a remembered sign-in, and resuming the purpose.
#pragma once
#include <functional>
#include <string>
#include <string_view>

struct Game;

// The target a directory switch resumes after a sign-in is the directory client's
// (DirectorySwitchEndpoint and its neighbours, kept by "DirectoryOtherRow").
struct AccountLoginState {
    // Set by a join to the maker's service: whether the sign-in it waits for resumes it as a
    // directory connect or as a plain join.
    bool KeswynJoinAsDirectory = false;
};

// The purpose of the test tools' look at the dialog: it is never connected to the account
// service, so nothing typed into it leaves the program.
inline constexpr std::string_view kAccountLoginPreviewPurpose = "AccountLoginPreview";
inline bool accountLoginPreviewing(std::string_view purpose) {
    return purpose == kAccountLoginPreviewPurpose;
}

bool scr_AccountLoginOpen(Game& g, std::string_view purpose);
bool scr_SharedAuthRequireLogin(Game& g, std::string_view purpose);
bool scr_AccountLoginCommand(Game& g, std::string_view action, const std::string& value);
bool scr_AccountLoginCommand(Game& g, std::string_view action, int value);
bool scr_AccountLoginStep(Game& g);
bool scr_AccountLoginRememberRefresh(Game& g);
bool scr_SharedAuthResumeLoginPurpose(Game& g, std::string_view purpose);
