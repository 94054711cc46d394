// The text prompt dialog's commands.
#include "accounts/text_entry_dialog.h"

#include <cctype>

#include "accounts/local_identity.h"
#include "accounts/name_rules.h"
#include "accounts/shared_auth_session.h"
#include "client/directory_client.h"
#include "core/seams.h"
#include "game.h"
#include "net/private_seat_wire.h"

namespace {
// Used for the host's name and both join-name prompts, the cases that pass true to
// scr_PlayerNameValid. Galaxy names and the name for a loaded game are checked without that flag
// and have their own refusals.
constexpr const char* kPlayerNameRefusal =
    "Player name needs 3 letters or digits, cannot be NPC, and cannot start or end with a space.";
// The refusal names what went wrong, not only what the prompt already asks for.
constexpr const char* kAddressRefusal =
    "Invalid host address. Enter an IPv4 address or hostname with an optional port.";
// Serves both as the prompt and as the refusal when the code is malformed.
constexpr const char* kDeviceCodePrompt = "Enter the 24-character device code:";

// The entry is held twice, in TextEntryText and in the platform's typed-text buffer. Code that
// changes the first must also call this, or the two drift apart.
void setTyped(Game& g, const std::string& text) {
    g.platform.input().setTypedText(text);
}
void command(Game& g, const char* name) {
    seamRun(g.ClientController.Seams.NetworkCommand, g, std::string(name));
}

// SavedPlayerName prefills the later join-name prompts, and the profile entry keeps the name
// beyond this session's controllers.
void rememberName(Game& g, const std::string& name) {
    g.ClientController.LocalPlayerName = name;
    g.ServerController.SavedPlayerName = name;
    localIdentityWriteString(g, "Profile", "LastPlayerName", name);
}

// Closing empties the typed-text buffer and the text too, so a typed device code never
// outlives its dialog.
void closeDialog(Game& g) {
    auto& d = g.ClientController;
    d.TextEntryOpen = false;
    d.TextEntryPurpose.clear();
    d.TextEntryText.clear();
    setTyped(g, {});
}

// Moves to the next question without closing: textEntryOpen overwrites purpose, prompt and text in
// place.
void goOn(Game& g, const char* purpose, const char* prompt, const std::string& text) {
    textEntryOpen(g, purpose, prompt, text);
}

// Leaves the dialog open with its text intact, so the player can correct the entry. The false
// result is passed straight back by confirm.
bool refuse(Game& g, const char* text) {
    g.ClientController.OrderStatus = std::string(scr_Text(g, text));
    return false;
}

// The address check; on success the pending join address and port take its result.
bool takeAddress(Game& g, const std::string& text, bool privateHost) {
    auto& s = g.ServerController;
    std::string host = scr_NetworkNormalizeHostAddress(text, s.GameListenPort, s.ParsedHostPort);
    // With privateHost set, an address that scr_KeswynGameEndpoint matches is refused as well. The
    // pending address and port are written only after both checks, so a refused entry leaves the
    // earlier pair in place.
    if (host.empty() || (privateHost && scr_KeswynGameEndpoint(host, s.KeswynHostAddress)))
        return false;
    s.PendingJoinAddress = host;
    s.PendingJoinPort = s.ParsedHostPort;
    return true;
}

// Runs one step per purpose. Some steps lead to another prompt, such as HostName to GalaxyName or
// PrivatePairAddress to PrivatePairCode; the others close the dialog and issue a command. Returns
// false for a refused entry or an unknown purpose.
bool confirm(Game& g) {
    auto& s = g.ServerController;
    // Copies, not references: closeDialog and goOn overwrite both fields while the branches below
    // still need the old values.
    const std::string purpose = g.ClientController.TextEntryPurpose;
    const std::string text = g.ClientController.TextEntryText;
    if (purpose == "HostName") {
        if (!scr_PlayerNameValid(text, true)) return refuse(g, kPlayerNameRefusal);
        rememberName(g, text);
        goOn(g, "GalaxyName", "Enter a galaxy name (1-24 characters):", "");
    } else if (purpose == "GalaxyName" || purpose == "DirectoryGalaxyName") {
        if (!scr_PlayerNameValid(text))
            return refuse(g, "Galaxy name must be 1-24 printable characters.");
        s.GalaxyName = text;
        // Closed before the command runs, since closing afterwards would also shut any prompt the
        // command opens.
        closeDialog(g);
        if (purpose == "GalaxyName")
            command(g, "CompleteGalaxyName");
        else
            (void)scr_ClientDirectorySend(g, "Create");
    } else if (purpose == "HostLoadName") {
        if (!scr_PlayerNameValid(text)) return refuse(g, "Name must be 1-24 printable characters.");
        rememberName(g, text);
        closeDialog(g);
        command(g, "CompleteHostLoadName");
    } else if (purpose == "JoinNewAddress" || purpose == "DirectoryAddress") {
        if (!takeAddress(g, text, false)) return refuse(g, kAddressRefusal);
        if (purpose == "JoinNewAddress")
            goOn(g, "JoinName",
                 "New galaxy: enter your player name (3-24 characters):", s.SavedPlayerName);
        else
            goOn(g, "DirectoryPlayerName",
                 "Enter your player name (3-24 characters):", s.SavedPlayerName);
    } else if (purpose == "JoinPreviousAddress") {
        if (!takeAddress(g, text, false)) return refuse(g, kAddressRefusal);
        // This path asks for no name, so one left from an earlier prompt is dropped.
        // SavedPlayerName stays for the next prefill.
        g.ClientController.LocalPlayerName.clear();
        closeDialog(g);
        command(g, "CompleteJoin");
    } else if (purpose == "JoinName" || purpose == "DirectoryPlayerName") {
        if (!scr_PlayerNameValid(text, true)) return refuse(g, kPlayerNameRefusal);
        rememberName(g, text);
        closeDialog(g);
        // JoinName in network mode 2 continues a join already under way, the same state in which
        // cancel has a socket to close. Otherwise the join starts from the pending address.
        command(g,
                purpose == "JoinName" && s.NetworkMode == 2 ? "CompleteJoinName" : "CompleteJoin");
    } else if (purpose == "PrivatePairAddress") {
        if (!takeAddress(g, text, true)) return refuse(g, "Enter the address of the private host.");
        goOn(g, "PrivatePairCode", kDeviceCodePrompt, "");
    } else if (purpose == "PrivatePairCode") {
        std::string code = text;
        // Lowercased before the check, so "AB12" is tested and stored as "ab12". The cast matters
        // because tolower is undefined for negative char values.
        for (char& c : code) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!scr_PrivateSeatHex(code, 24)) return refuse(g, kDeviceCodePrompt);
        closeDialog(g);
        s.PrivatePairCode = code;
        s.JoinIntent = 2;
        g.ClientController.LocalPlayerName.clear();
        command(g, "CompleteJoin");
    } else {
        return false;
    }
    return true;
}

// Drops a join in progress, closes the dialog, then reopens the menu the prompt belongs to if the
// title menus are active. DirectoryGalaxyName matches no menu, so it only closes.
void cancel(Game& g) {
    auto& s = g.ServerController;
    const std::string purpose = g.ClientController.TextEntryPurpose;
    if (purpose == "JoinName" && s.NetworkMode == 2) {
        // A negative ClientSocket means there is none to close; it is reset to -1 so the closed
        // handle is not used again.
        if (s.ClientSocket >= 0) g.platform.sockets().close(s.ClientSocket);
        s.ClientSocket = -1;
        s.ClientConnectionReady = false;
        s.NetworkMode = 0;
    }
    closeDialog(g);
    if (g.global.StartupTitleHierarchyActive) {
        if (purpose == "JoinNewAddress" || purpose == "JoinPreviousAddress" ||
            purpose == "JoinName")
            sessionMenuOpen(s, SessionMenu::JoinMode);
        else if (purpose == "DirectoryAddress" || purpose == "DirectoryPlayerName" ||
                 purpose == "PrivatePairAddress" || purpose == "PrivatePairCode")
            sessionMenuOpen(s, SessionMenu::DirectoryDestination);
        else if (purpose == "HostName" || purpose == "HostLoadName" || purpose == "GalaxyName")
            sessionMenuOpen(s, g.global.StartupDirectCreate ? SessionMenu::HostConnectionSetup
                                                            : SessionMenu::HostAction);
    }
    g.ClientController.OrderStatus = std::string(scr_Text(g, "Host/join cancelled."));
}

// The last UTF-8 character (a physical keyboard may have typed one).
void dropLastCharacter(std::string& s) {
    if (s.empty()) return;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte. For "aé", bytes 61 C3 A9, i
    // goes from 2 to 1 and the erase leaves "a".
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}
}  // namespace

// The limit counts characters, not bytes, and is applied as keys arrive; confirm makes its own
// checks on the content.
int textEntryLimit(std::string_view purpose) {
    return purpose == "JoinNewAddress" || purpose == "JoinPreviousAddress" ||
                   purpose == "DirectoryAddress" || purpose == "PrivatePairAddress"
               ? 259
               : 24;
}

// The given text is not cut to the limit. A longer prefill stays whole, and keys add nothing until
// it has been shortened.
void textEntryOpen(Game& g, std::string_view purpose, std::string_view prompt,
                   const std::string& text) {
    auto& d = g.ClientController;
    d.TextEntryOpen = true;
    d.TextEntryPurpose = std::string(purpose);
    d.TextEntryPrompt = std::string(scr_Text(g, prompt));
    d.TextEntryText = text;
    setTyped(g, text);
}

// Returns whether the action was taken; for Confirm that means the entry was accepted. Nothing is
// handled while the dialog is closed.
bool scr_TextEntryCommand(Game& g, std::string_view action, int value) {
    auto& d = g.ClientController;
    if (!d.TextEntryOpen) return false;
    // Keyboard page keys are tried before the editing actions and return without rewriting the
    // typed-text buffer.
    if (touchKeyboardPageKey(d, action)) {
        g.ServerController.AccountScreenRevision.bump();
        return true;
    }
    if (action == "Key") {
        // Only the printable characters the keyboard offers are appended.
        if (utf8Length(d.TextEntryText) < size_t(textEntryLimit(d.TextEntryPurpose)) &&
            value >= 32 && value <= 126)
            d.TextEntryText.push_back(char(value));
        // Written even when the character was rejected, so the platform buffer again matches the
        // dialog's text. A rejected key still counts as handled.
        setTyped(g, d.TextEntryText);
        return true;
    }
    if (action == "Back") {
        dropLastCharacter(d.TextEntryText);
        setTyped(g, d.TextEntryText);
        return true;
    }
    if (action == "Cancel") {
        cancel(g);
        return true;
    }
    if (action != "Confirm") return false;
    return confirm(g);
}
