// The sign-in dialog: its actions, step, probe and the resumption of its purpose.
#include "accounts/account_login_dialog.h"

#include "accounts/local_identity.h"
#include "accounts/remembered_signin.h"
#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "client/client_command.h"
#include "client/directory_memberships.h"
#include "core/seams.h"
#include "game.h"
#include "text/text.h"

namespace {

// Runs the sign-in dialog as a state machine in AccountLoginState: 0 is editing, 1 a sign-in in
// progress, 2 finished and waiting for a confirming Submit, 3 the removal of a remembered login.
// Opening resets the dialog and records a purpose; commands edit the fields or start a request,
// and the step compares the dialog's request ID with the shared slot on the server controller to
// see when it has ended. The purpose then decides where Cancel returns to and what a confirmed
// sign-in resumes. Field text is mirrored into the platform's typed text, so the two have to
// change together.
constexpr size_t kUsernameLimit = 32;
// Both limits only cap what can be entered. Minimum lengths and permitted characters are left to
// the validators that run on submit.
constexpr size_t kPasswordLimit = 128;
constexpr const char* kOpeningStatus = "Enter your Keswyn username and password.";
constexpr const char* kPreviewStatus = "Preview only: nothing is sent to the account service.";

void setTyped(Game& g, const std::string& text) {
    g.platform.input().setTypedText(text);
}

// Returns a reference into the controller, so assigning through it changes the field. Field 0 is
// the username and any other value the password.
std::string& focused(obj_ClientController& c) {
    return c.AccountLoginField == 0 ? c.AccountLoginUsername : c.AccountLoginPassword;
}

void status(Game& g, std::string_view text) {
    g.ClientController.AccountLoginStatus = std::string(scr_Text(g, text));
}

// Callers that still need the purpose or the request ID must copy them first, because both are
// reset here. Closing does not stop a running request; cancel marks it for discarding beforehand.
void close(Game& g) {
    obj_ClientController& c = g.ClientController;
    c.AccountLoginOpen = false;
    c.AccountLoginPurpose.clear();
    sharedAuthWipe(c.AccountLoginPassword);
    c.AccountLoginRememberReady = false;
    c.AccountLoginShowPassword = false;
    c.AccountLoginRequestID = -1;
    c.AccountLoginState = 0;
    c.AccountLoginStatus.clear();
    setTyped(g, {});
}

void titleOptions(Game& g, int selection) {
    auto& t = g.global;
    t.StartupTitleHierarchyActive = false;
    t.StartupPresentationPhase = 1;
    t.StartupTitleMenuOpen = true;
    t.StartupTitleOptionsOpen = true;
    t.StartupNotificationSettingsOpen = false;
    t.StartupTitleSelection = selection;
}

// Why a sign-in could not start, as the dialog says it.
const char* startRefusal(const std::string& word, bool remembered) {
    // The same word can lead to different advice. With "remember-storage-unavailable", an attempt
    // without a password suggests entering one, while an attempt with a password suggests turning
    // the remember option off.
    if (word == "rate-limited") return "Too many attempts. Please wait and try again.";
    if (remembered && (word == "no-remembered-login" || word == "remember-uncertain"))
        return "Enter your password to sign in.";
    if (remembered && word == "remember-storage-unavailable")
        return "Could not access saved sign-in. Try again or enter your password.";
    if (!remembered && word == "remember-storage-unavailable")
        return "Remembered login is unavailable. Turn it off to sign in.";
    return "Could not start sign-in. Please try again.";
}

// Why a sign-in ended without a session.
const char* endFailure(Game& g, const std::string& word) {
    // This test has to precede the plain "invalid-or-expired" case below, which would otherwise
    // report a blocked remembered login as a wrong password.
    if (word == "invalid-or-expired" &&
        scr_SharedAuthRememberBlocked(g, g.ClientController.AccountLoginUsername))
        return "Remembered login expired. Enter your password.";
    if (word == "remember-uncertain")
        return "Remembered sign-in was not confirmed. Enter your password.";
    if (word == "invalid-or-expired") return "Username or password was not accepted.";
    if (word == "rate-limited") return "Too many attempts. Please wait and try again.";
    if (word == "service-unavailable")
        return "The account service is unavailable. Please try again.";
    return "Sign-in failed. Please try again.";
}

void submit(Game& g) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& a = g.ServerController;
    // The preview leaves before validation and before any request, after wiping whatever was typed
    // as a password.
    if (accountLoginPreviewing(c.AccountLoginPurpose)) {
        sharedAuthWipe(c.AccountLoginPassword);
        status(g, kPreviewStatus);
        return;
    }
    if (!scr_SharedAuthUsernameValid(c.AccountLoginUsername)) {
        status(g, "Username must be 3-32 letters, numbers, or underscores.");
        return;
    }
    // An empty password passes this check on purpose, since it selects the remembered sign-in
    // below.
    if (!c.AccountLoginPassword.empty() && !scr_SharedAuthPasswordValid(c.AccountLoginPassword)) {
        status(g, "Password must be 12-128 characters.");
        return;
    }
    // The choice is kept in a variable because the password is wiped before the final status is
    // picked. For example, "player_1" with no password starts a remembered sign-in, while the same
    // name with a 12-character password starts an ordinary login that also passes on the remember
    // option.
    const bool remembered = c.AccountLoginPassword.empty();
    const int id = remembered
                       ? scr_SharedAuthBeginRemembered(g, c.AccountLoginUsername)
                       : scr_SharedAuthBeginLogin(g, c.AccountLoginUsername, c.AccountLoginPassword,
                                                  a.SharedAuthRememberOptIn);
    // A refused start leaves state 0 and the typed password in place, so the player can try again
    // at once.
    if (id < 0) {
        status(g, startRefusal(a.SharedAuthLastError, remembered));
        return;
    }
    c.AccountLoginRequestID = id;
    // The request has been started by now, so the dialog drops its own copy of the password and
    // empties the platform's typed text as well.
    sharedAuthWipe(c.AccountLoginPassword);
    c.AccountLoginShowPassword = false;
    c.AccountLoginRememberReady = false;
    setTyped(g, {});
    c.AccountLoginState = 1;
    status(g, remembered ? "Signing in with this device..." : "Signing in securely...");
}

// Starts the removal of the remembered login for the typed username. State 3 is entered only if a
// request began; otherwise the dialog stays editable and the error word chooses the message.
void forget(Game& g) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& a = g.ServerController;
    if (!scr_SharedAuthUsernameValid(c.AccountLoginUsername)) {
        status(g, "Enter an account username to forget this device.");
        return;
    }
    // Cleared before the attempt, so the dialog stops announcing a saved sign-in even when the
    // request cannot start.
    c.AccountLoginRememberReady = false;
    const int id = scr_SharedAuthBeginRememberForget(g, c.AccountLoginUsername);
    if (id >= 0) {
        c.AccountLoginRequestID = id;
        c.AccountLoginState = 3;
        status(g, "Removing remembered login...");
        return;
    }
    const std::string& word = a.SharedAuthLastError;
    if (word == "no-remembered-login")
        status(g, "No remembered login on this device.");
    else if (word == "remember-storage-unavailable")
        status(g, "Could not access the local remembered login.");
    else
        status(g, "Removed locally. Remote revocation is unconfirmed.");
}

void cancel(Game& g) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& a = g.ServerController;
    // The ID is handed over for discarding before close resets it to -1; without this the running
    // request would lose its link to the cancelled dialog.
    if ((c.AccountLoginState == 1 || c.AccountLoginState == 3) && c.AccountLoginRequestID >= 0)
        a.SharedAuthLoginDiscardRequestID = c.AccountLoginRequestID;
    const std::string purpose = c.AccountLoginPurpose;
    close(g);
    // A join returns to the menu it came from, settings and account entries to the title options,
    // and the preview to the test tools. Other purposes, such as "ReconnectSubmit", just close the
    // dialog.
    if (purpose == "CompleteKeswynJoin") {
        if (a.KeswynJoinAsDirectory)
            sessionMenuOpen(a, SessionMenu::DirectoryDestination);
        else
            sessionMenuOpen(a, SessionMenu::JoinMode);
    } else if (purpose == "NotificationSettings" || purpose == "AccountMenu") {
        titleOptions(g, 3);
    } else if (accountLoginPreviewing(purpose)) {
        sessionMenuOpen(a, SessionMenu::TestTools);
    }
    sharedAuthUpdateLayout(g);
}

// The edits of "Text", "Key" and "Back" on the focused field.
void edit(Game& g, std::string next) {
    // Takes the complete new text of the focused field, not a single change, so the three actions
    // share one path.
    obj_ClientController& c = g.ClientController;
    std::string& field = focused(c);
    // A different username makes the password and the saved sign-in lookup stale. Case is ignored:
    // "Ann" to "ann" keeps the password, "ann" to "anna" wipes it. The comparison must run before
    // the field is overwritten.
    if (c.AccountLoginField == 0 && sharedAuthLower(next) != sharedAuthLower(field)) {
        sharedAuthWipe(c.AccountLoginPassword);
        c.AccountLoginShowPassword = false;
        c.AccountLoginRememberReady = false;
    }
    field = std::move(next);
    setTyped(g, field);
    status(g, kOpeningStatus);
}

}  // namespace

bool scr_AccountLoginOpen(Game& g, std::string_view purpose) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& a = g.ServerController;
    c.AccountLoginOpen = true;
    c.AccountLoginPurpose = std::string(purpose);
    // The saved name is offered only while automatic sign-in is allowed, so after a sign-out the
    // dialog starts empty. With a name filled in, the focus starts on the password.
    c.AccountLoginUsername = a.SharedAuthAutoAllowed ? a.SavedAccountUsername : std::string();
    c.AccountLoginField = c.AccountLoginUsername.empty() ? 0 : 1;
    sharedAuthWipe(c.AccountLoginPassword);
    c.AccountLoginShowPassword = false;
    c.AccountLoginRememberReady = false;
    // Lookup results from an earlier opening are dropped, so the remembered sign-in is looked up
    // afresh for this one.
    c.AccountLoginRememberProbeName.clear();
    c.AccountLoginRememberCheckedName.clear();
    c.AccountLoginRememberProbeScope = -1;
    c.AccountLoginRememberCheckedScope = -1;
    c.AccountLoginRememberProbeAt = 0;
    c.AccountLoginState = 0;
    c.AccountLoginRequestID = -1;
    // The remember option starts off at each opening and has to be chosen again.
    a.SharedAuthRememberOptIn = false;
    const bool preview = accountLoginPreviewing(purpose);
    status(g, kOpeningStatus);
    // An automatic sign-in that is already running is taken over by the dialog. Moving its ID here
    // lets the step follow it and Cancel discard it; the preview leaves it alone.
    if (a.SharedAuthAutoRequestID >= 0 && !preview) {
        c.AccountLoginRequestID = a.SharedAuthAutoRequestID;
        a.SharedAuthAutoRequestID = -1;
        c.AccountLoginState = 1;
        status(g, "Signing in with this device...");
    }
    // This comes after the field choice, because the platform must receive the text of the field
    // that has the focus.
    setTyped(g, focused(c));
    sharedAuthUpdateLayout(g);
    return true;
}

// False means the session is valid and the caller may go on. True means the dialog was opened and
// the caller must stop, leaving the rest to the resumed purpose.
bool scr_SharedAuthRequireLogin(Game& g, std::string_view purpose) {
    if (sharedAuthValidSession(g)) return false;
    scr_SharedAuthClearSession(g);
    // These two purposes can be asked for from other title screens, so the title is first put into
    // the state the dialog is shown over.
    if (purpose == "CompleteKeswynJoin" || purpose == "NotificationSettings") {
        g.global.StartupTitleHierarchyActive = true;
        g.global.StartupPresentationPhase = 2;
    }
    return scr_AccountLoginOpen(g, purpose);
}

// Numbers travel as decimal text: key code 65 becomes "65" and is parsed back under "Key".
bool scr_AccountLoginCommand(Game& g, std::string_view action, int value) {
    return scr_AccountLoginCommand(g, action, std::to_string(value));
}

bool scr_AccountLoginCommand(Game& g, std::string_view action, const std::string& value) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& a = g.ServerController;
    if (!c.AccountLoginOpen) return false;
    // Cancel is tested before the busy check, so it works in every state of an open dialog.
    if (action == "Cancel") {
        cancel(g);
        return true;
    }
    // While a request runs, other actions are swallowed but reported as handled, which keeps the
    // fields and the request ID unchanged.
    if (c.AccountLoginState == 1 || c.AccountLoginState == 3) return true;
    if (action == "RememberToggle" || action == "Forget") {
        if (!a.SharedAuthRememberAvailable) return false;
        if (accountLoginPreviewing(c.AccountLoginPurpose)) {
            status(g, kPreviewStatus);
            sharedAuthUpdateLayout(g);
            return true;
        }
        if (action == "Forget") {
            forget(g);
        } else {
            a.SharedAuthRememberOptIn = !a.SharedAuthRememberOptIn;
            status(g, kOpeningStatus);
        }
        sharedAuthUpdateLayout(g);
        return true;
    }
    // Once signed in, only Submit has an effect. The purpose is copied because close clears it,
    // and resuming comes last because it may open another screen or this dialog again.
    if (c.AccountLoginState == 2) {
        if (action == "Submit") {
            const std::string purpose = c.AccountLoginPurpose;
            close(g);
            sharedAuthUpdateLayout(g);
            (void)scr_SharedAuthResumeLoginPurpose(g, purpose);
        }
        return true;
    }
    const size_t limit = c.AccountLoginField == 0 ? kUsernameLimit : kPasswordLimit;
    if (action == "PreviewPassword") {
        c.AccountLoginShowPassword = !c.AccountLoginShowPassword;
    } else if (touchKeyboardPageKey(c, action)) {
    } else if (action == "Username" || action == "Password" || action == "ToggleField") {
        c.AccountLoginField = action == "Username"   ? 0
                              : action == "Password" ? 1
                                                     : 1 - c.AccountLoginField;
        // Without reloading the typed text, the next "Text" action could write the old field's
        // contents into the newly focused one.
        setTyped(g, focused(c));
    } else if (action == "Text") {
        std::string text = value.substr(0, std::min(value.size(), limit));
        // Unchanged text returns early, so an error message stays visible instead of being
        // replaced by the opening prompt.
        if (text == focused(c)) return true;
        edit(g, std::move(text));
    } else if (action == "Key") {
        std::string text = focused(c);
        char* end = nullptr;
        const long code = std::strtol(value.c_str(), &end, 10);
        // Only printable ASCII is appended: 65 adds "A", while 10, text without digits or a full
        // field adds nothing. The edit still runs and resets the status line.
        if (text.size() < limit && end != value.c_str() && code >= 32 && code <= 126)
            text += char(code);
        edit(g, std::move(text));
    } else if (action == "Back") {
        std::string text = focused(c);
        // Calling pop_back on an empty string is undefined, hence the test.
        if (!text.empty()) text.pop_back();
        edit(g, std::move(text));
    } else if (action == "Submit") {
        submit(g);
    } else {
        return false;
    }
    sharedAuthUpdateLayout(g);
    return true;
}

// Returns true while a request is pending or has just been settled. In state 0 it passes on the
// result of the remembered sign-in lookup instead.
bool scr_AccountLoginStep(Game& g) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& a = g.ServerController;
    if (!c.AccountLoginOpen) return false;
    if (c.AccountLoginState == 0) return scr_AccountLoginRememberRefresh(g);
    if (c.AccountLoginState != 1 && c.AccountLoginState != 3) return false;
    // The request is unfinished while the shared slot still holds its ID or the last result is 1.
    // The result and error word are read only after both conditions have passed.
    if (a.SharedAuthRequestID == c.AccountLoginRequestID || a.SharedAuthLastResult == 1)
        return true;
    c.AccountLoginRequestID = -1;
    if (c.AccountLoginState == 3) {
        status(g, a.SharedAuthLastError == "forget-confirmed"
                      ? "Remembered login removed from this device."
                      : "Removed locally. Remote revocation is unconfirmed.");
        // Removing a remembered login does not need a signed-out player. With a session token the
        // dialog goes to state 2, without one back to editing.
        c.AccountLoginState = a.SharedAuthToken.empty() ? 0 : 2;
    } else if (a.SharedAuthLastResult == 2 && !a.SharedAuthToken.empty()) {
        (void)scr_LocalIdentityRememberAccountUsername(g, a.SharedAuthUsername);
        // Success allows automatic sign-in again and stores that choice.
        a.SharedAuthAutoAllowed = true;
        (void)localIdentityWriteString(g, "Account", "AutoSignIn", "1");
        c.AccountLoginState = 2;
        if (a.SharedAuthRememberNotice == "remember-storage-failed")
            status(g, "Signed in, but this device could not save remembered login.");
        else
            c.AccountLoginStatus = scr_TextFormat(g, "Signed in as {0}.", a.SharedAuthUsername);
    } else {
        // The username is kept for another attempt, but the password was already wiped and must be
        // typed again.
        c.AccountLoginState = 0;
        c.AccountLoginRememberReady = false;
        status(g, endFailure(g, a.SharedAuthLastError));
    }
    // Submitting emptied the typed text, so a return to editing restores it from the focused
    // field.
    if (c.AccountLoginState == 0) setTyped(g, focused(c));
    sharedAuthUpdateLayout(g);
    return true;
}

// Looks for a saved sign-in for the typed name once typing has paused. The probe marks hold the
// name and scope being waited on, the checked marks those already looked up, so repeated calls do
// not repeat the lookup.
bool scr_AccountLoginRememberRefresh(Game& g) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& a = g.ServerController;
    if (!c.AccountLoginOpen || c.AccountLoginState != 0 || !a.SharedAuthRememberAvailable ||
        accountLoginPreviewing(c.AccountLoginPurpose))
        return false;
    const std::string name = sharedAuthLower(c.AccountLoginUsername);
    const int scope = sharedAuthRememberScope(g);
    const int64_t now = g.platform.clock().runMs();
    // A change of name or scope restarts the 250 ms wait. A change seen at 1000 ms sets the lookup
    // for 1250, and another at 1100 moves it to 1350.
    if (name != c.AccountLoginRememberProbeName || scope != c.AccountLoginRememberProbeScope) {
        c.AccountLoginRememberProbeName = name;
        c.AccountLoginRememberProbeScope = scope;
        c.AccountLoginRememberCheckedName.clear();
        c.AccountLoginRememberCheckedScope = -1;
        c.AccountLoginRememberReady = false;
        c.AccountLoginRememberProbeAt = now + 250;
        return false;
    }
    if (now < c.AccountLoginRememberProbeAt ||
        (name == c.AccountLoginRememberCheckedName && scope == c.AccountLoginRememberCheckedScope))
        return false;
    // This exit comes before the checked marks are set, so a busy slot only delays the lookup
    // until a later step.
    if (a.SharedAuthRequestID >= 0 || a.SharedAuthRememberHeld) return false;
    // Marked before the validity test, so an invalid name is not tested again until it changes.
    c.AccountLoginRememberCheckedName = name;
    c.AccountLoginRememberCheckedScope = scope;
    if (!scr_SharedAuthUsernameValid(name)) return false;
    c.AccountLoginRememberReady = scr_SharedAuthRememberForUsername(g, name);
    // The hint is limited to an empty password, since Submit with a typed one performs an ordinary
    // login.
    if (c.AccountLoginRememberReady && c.AccountLoginPassword.empty())
        status(g, "Saved sign-in found. Submit to sign in.");
    sharedAuthUpdateLayout(g);
    return c.AccountLoginRememberReady;
}

// True means the purpose was recognised, even if conditions had changed and nothing was started.
bool scr_SharedAuthResumeLoginPurpose(Game& g, std::string_view purpose) {
    obj_ServerController& a = g.ServerController;
    const auto& networkCommand = g.ClientController.Seams.NetworkCommand;
    if (purpose == "CompleteKeswynJoin") {
        // A join resumes only if no network mode was entered in the meantime.
        if (a.NetworkMode == 0)
            seamRun(
                networkCommand, g,
                std::string(a.KeswynJoinAsDirectory ? "CompleteDirectoryConnect" : "CompleteJoin"));
        return true;
    }
    if (purpose == "DirectorySwitchServer") {
        const std::string section = scr_ClientDirectoryLocalSection(g);
        // The stored target is used only if the current directory section still matches the one
        // recorded with it. An empty section does not count as a match, and the player is sent
        // back instead.
        if (!section.empty() && section == a.DirectorySwitchScope)
            (void)scr_ClientDirectorySwitchServer(g, a.DirectorySwitchEndpoint,
                                                  a.DirectorySwitchHigh, a.DirectorySwitchLow);
        else
            seamRun(networkCommand, g, std::string("DirectoryBack"));
        return true;
    }
    if (purpose == "AccountMenu") {
        titleOptions(g, 5);
        sharedAuthUpdateLayout(g);
        return true;
    }
    if (purpose == "ReconnectSubmit") {
        if (a.NetworkMode == 4) scr_ClientCommand(g, "SubmitTurn");
        return true;
    }
    if (purpose == "NotificationSettings") {
        // Going through the command repeats the session check, so a session lost in between opens
        // the dialog again instead of the settings.
        scr_ClientCommand(g, "TitleNotificationSettings");
        return true;
    }
    return false;
}
