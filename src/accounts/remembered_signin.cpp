// Remembered sign-in: store calls, the hold, records, block list and the two requests.
#include "accounts/remembered_signin.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "accounts/shared_auth_answers.h"
#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "game.h"

namespace {

// Keeps remembered sign-in records, by scope and username, in the device store and uses them for
// the sign-in and forget requests. Store access goes through one call function that takes an
// operation code; init hands out the codes only when the feature is enabled. Acquiring a name
// locks it, reads its record and puts key and secret in the server controller, where they stay
// until unlock wipes them. A request that starts keeps the hold, and the handler of its answer
// ends it. A list of blocked names keeps a stored key from being used again after an uncertain
// outcome.
enum RememberCode : int {
    kAvailable = 101,
    kStatus = 102,
    kClear = 103,
    kLock = 104,
    kUnlock = 105,
    kRead = 106,
    kWrite = 107,
    kDelete = 108,
};

// Splits off the text before the next bar; false when there is none or it is empty.
bool takeField(std::string_view& rest, std::string& out) {
    // A bar at position 0 means an empty field and is refused like a missing bar; rest is then
    // left as it was.
    const size_t bar = rest.find('|');
    if (bar == std::string_view::npos || bar == 0) return false;
    out.assign(rest.substr(0, bar));
    rest.remove_prefix(bar + 1);
    return true;
}

}  // namespace

// Only ASCII A to Z change; other bytes pass through, so the result does not depend on the locale.
std::string sharedAuthLower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

int sharedAuthRememberScope(Game& g) {
    return g.ServerController.SharedAuthUseLocalService ? 1 : 0;
}

// Resets the remembered state, takes over what the last network close left in the globals, and
// asks the store whether it is available. The globals are emptied as they are read, so each
// hand-over is used once.
bool scr_SharedAuthRememberInit(Game& g) {
    obj_ServerController& a = g.ServerController;
    a.SharedAuthRememberEnabled = g.platform.env().get("QUORVANE_DEDICATED_HOST") != "1";
    a.SharedAuthRememberAvailable = false;
    a.SharedAuthRememberHeld = false;
    a.SharedAuthRememberUsername.clear();
    sharedAuthWipe(a.SharedAuthRememberKey);
    sharedAuthWipe(a.SharedAuthRememberSecret);
    a.SharedAuthRememberScope = 0;
    a.SharedAuthRememberOptIn = false;
    a.SharedAuthRememberPendingOptIn = false;
    a.SharedAuthRememberNotice.clear();
    // The list is assigned before the skipped name is blocked below; the other way round, the
    // assignment would overwrite that new entry.
    a.SharedAuthRememberBlockedNames = g.global.RestartRememberBlockedNames;
    g.global.RestartRememberBlockedNames.clear();
    const std::string skip = g.global.RestartRememberSkipUsername;
    g.global.RestartRememberSkipUsername.clear();
    if (!skip.empty()) scr_SharedAuthRememberBlock(g, skip);
    int* codes[] = {&a.SharedAuthRememberAvailableFunction, &a.SharedAuthRememberStatusFunction,
                    &a.SharedAuthRememberClearFunction,     &a.SharedAuthRememberLockFunction,
                    &a.SharedAuthRememberUnlockFunction,    &a.SharedAuthRememberReadFunction,
                    &a.SharedAuthRememberWriteFunction,     &a.SharedAuthRememberDeleteFunction};
    // A code of -1 matches no case in scr_SharedAuthRememberCall, so with the feature disabled a
    // call does nothing and gives -1.
    for (int* c : codes) *c = -1;
    if (!a.SharedAuthRememberEnabled) return false;
    // The pointer table must keep the order of RememberCode: index 0 gets 101 (available) and
    // index 7 gets 108 (delete).
    for (int i = 0; i < 8; ++i) *codes[i] = kAvailable + i;
    a.SharedAuthRememberAvailable =
        scr_SharedAuthRememberCall(g, a.SharedAuthRememberAvailableFunction).number == 1;
    return a.SharedAuthRememberAvailable;
}

// Sends one operation code to the native extension. The meaning of fourth depends on the code: a
// wait in milliseconds for the lock, the expiry for the write. Clear, unlock and read report 0
// whatever happened, so the outcome of a read has to be fetched with the status code. An unknown
// code leaves number at -1.
RememberCallResult scr_SharedAuthRememberCall(Game& g, int code, int scope,
                                              const std::string& username, const std::string& third,
                                              double fourth) {
    NativeExtension& n = *g.ServerController.Native;
    RememberCallResult r;
    switch (code) {
        case kAvailable:
            r.number = n.qv_android_available();
            break;
        case kStatus:
            r.number = n.qv_android_status();
            break;
        case kClear:
            n.qv_android_clear();
            r.number = 0;
            break;
        case kLock:
            r.number = n.qv_android_lock(scope, username, int(fourth));
            break;
        case kUnlock:
            n.qv_android_unlock();
            r.number = 0;
            break;
        case kRead:
            r.text = n.qv_android_read(scope, username);
            r.number = 0;
            break;
        case kWrite:
            r.number = n.qv_android_write(scope, username, third, fourth);
            break;
        case kDelete:
            r.number = n.qv_android_delete(scope, username);
            break;
        default:
            break;
    }
    return r;
}

// Takes "v2|k1|s1|900" apart: the prefix goes, k1 becomes the key, s1 the secret, and "900" is
// left over as the expiry. The expiry only has to be non-empty and free of bars; its value is not
// read here. "v2|k1|s1|" and "v2|k1|s1|9|x" both fail.
bool sharedAuthRememberRecordParse(std::string_view record, std::string& key, std::string& secret) {
    if (!record.starts_with("v2|")) return false;
    record.remove_prefix(3);
    const bool parsed = takeField(record, key) && takeField(record, secret) && !record.empty() &&
                        record.find('|') == std::string_view::npos;
    // The key may already be filled when the secret turns out to be missing, so both are wiped on
    // failure.
    if (!parsed) {
        sharedAuthWipe(key);
        sharedAuthWipe(secret);
    }
    return parsed;
}

namespace {
// The hold, as scr_SharedAuthRememberAcquire takes it; an unusable record is deleted before
// the hold ends when `deleteUnusable` is set, and `unusable` tells it was there.
bool acquire(Game& g, std::string_view username, int waitMs, bool deleteUnusable,
             bool& unusableFound) {
    obj_ServerController& a = g.ServerController;
    unusableFound = false;
    const std::string name = sharedAuthLower(username);
    // Only one name can be held at a time; a second acquire fails until the first hold is
    // released.
    if (!a.SharedAuthRememberAvailable || a.SharedAuthRememberHeld ||
        !scr_SharedAuthUsernameValid(name))
        return false;
    const int scope = sharedAuthRememberScope(g);
    const double lock =
        scr_SharedAuthRememberCall(g, a.SharedAuthRememberLockFunction, scope, name, {}, waitMs)
            .number;
    // Answers 1 and 2 both count as having the lock; anything else leaves the state untouched.
    if (lock != 1 && lock != 2) return false;
    // The hold is recorded before the read, so that scr_SharedAuthRememberUnlock really releases
    // the store's lock if the record proves unusable.
    a.SharedAuthRememberHeld = true;
    a.SharedAuthRememberUsername = name;
    a.SharedAuthRememberScope = scope;
    sharedAuthWipe(a.SharedAuthRememberKey);
    sharedAuthWipe(a.SharedAuthRememberSecret);
    std::string record =
        scr_SharedAuthRememberCall(g, a.SharedAuthRememberReadFunction, scope, name).text;
    // The read returns only text, so this call tells how it went. It comes before the clear call
    // and before any other store operation.
    const double status = scr_SharedAuthRememberCall(g, a.SharedAuthRememberStatusFunction).number;
    scr_SharedAuthRememberCall(g, a.SharedAuthRememberClearFunction);
    // Status 0 is a successful hold with key and secret left empty. Callers recognise a missing
    // record by that empty key or secret, not by the return value.
    if (status == 0) {
        sharedAuthWipe(record);
        return true;
    }
    std::string key, secret;
    const bool usable = status == 1 && sharedAuthRememberRecordParse(record, key, secret);
    sharedAuthWipe(record);
    if (!usable) {
        sharedAuthWipe(key);
        sharedAuthWipe(secret);
        // Only a record that was read (status 1) but could not be parsed counts as unusable. With
        // any other status nothing is deleted, as the record itself may be sound.
        unusableFound = status == 1;
        // The delete comes before the unlock, so it happens while the name is still locked.
        if (unusableFound && deleteUnusable) scr_SharedAuthRememberDelete(g, scope, name);
        scr_SharedAuthRememberUnlock(g);
        return false;
    }
    a.SharedAuthRememberKey = std::move(key);
    a.SharedAuthRememberSecret = std::move(secret);
    return true;
}
}  // namespace

// Leaves an unusable record in the store and reports it as a plain failure; only the forget
// request asks for its deletion.
bool scr_SharedAuthRememberAcquire(Game& g, std::string_view username, int waitMs) {
    bool unusable = false;
    return acquire(g, username, waitMs, false, unusable);
}

// May be called without a hold: the store is then not called, but the fields are still reset and
// wiped. Copy whatever is needed from the held fields first.
bool scr_SharedAuthRememberUnlock(Game& g) {
    obj_ServerController& a = g.ServerController;
    if (a.SharedAuthRememberHeld) scr_SharedAuthRememberCall(g, a.SharedAuthRememberUnlockFunction);
    a.SharedAuthRememberHeld = false;
    a.SharedAuthRememberUsername.clear();
    a.SharedAuthRememberScope = 0;
    sharedAuthWipe(a.SharedAuthRememberKey);
    sharedAuthWipe(a.SharedAuthRememberSecret);
    return true;
}

// Writes the key from a sign-in answer for the held name and scope. The early returns, before
// anything is written, leave the old record in place; the caller deletes it when this returns
// false.
bool scr_SharedAuthRememberStore(Game& g, const std::string& answerJson) {
    obj_ServerController& a = g.ServerController;
    if (!a.SharedAuthRememberHeld) return false;
    std::optional<nlohmann::json> j = sharedAuthParseBody(answerJson);
    if (!j) return false;
    auto key = j->find("remembered_key");
    auto expiry = j->find("remembered_key_expires_at");
    if (key == j->end() || expiry == j->end() || !key->is_string() || !expiry->is_number())
        return false;
    const double expires = expiry->get<double>();
    if (!std::isfinite(expires) || expires < 1) return false;
    std::string keyText = key->get<std::string>();
    // The answer need not carry a device secret. The one read at acquire time is then kept, and if
    // that is empty too, the storable check below refuses the write.
    std::string secret = a.SharedAuthRememberSecret;
    auto answered = j->find("remembered_device_secret");
    if (answered != j->end() && answered->is_string()) secret = answered->get<std::string>();
    // A bar inside either would make the record unreadable, and an empty or unprintable
    // one unusable: nothing is stored then.
    auto storable = [](const std::string& s) {
        if (s.empty()) return false;
        for (char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            // Space is allowed here, while sharedAuthSecretValid refuses it; the bar is excluded
            // because it separates the record's fields.
            if (c < 32 || c > 126 || c == '|') return false;
        }
        return true;
    };
    bool ok = storable(keyText) && storable(secret);
    if (ok) {
        // Key k1 and secret s1 travel as "k1|s1"; the expiry goes separately as a number.
        std::string joined = keyText + "|" + secret;
        ok = scr_SharedAuthRememberCall(g, a.SharedAuthRememberWriteFunction,
                                        a.SharedAuthRememberScope, a.SharedAuthRememberUsername,
                                        joined, expires)
                 .number == 1;
        sharedAuthWipe(joined);
    }
    sharedAuthWipe(keyText);
    sharedAuthWipe(secret);
    if (!ok) {
        // Reached when a value cannot be stored or the write did not return 1. Removing the record
        // keeps an outdated key from being offered later.
        scr_SharedAuthRememberDelete(g, a.SharedAuthRememberScope, a.SharedAuthRememberUsername);
        return false;
    }
    // A fresh key ends the doubt that blocked the name, so it can be used for remembered sign-in
    // again.
    scr_SharedAuthRememberUnblock(g, a.SharedAuthRememberUsername);
    return true;
}

void scr_SharedAuthRememberDelete(Game& g, int scope, const std::string& username) {
    (void)scr_SharedAuthRememberCall(g, g.ServerController.SharedAuthRememberDeleteFunction, scope,
                                     username);
}

// Finds out whether a key is stored by taking the hold without waiting and giving it back at once.
// False can therefore also mean that the lock was busy, a request is running or the name is
// blocked.
bool scr_SharedAuthRememberForUsername(Game& g, std::string_view username) {
    obj_ServerController& a = g.ServerController;
    if (!a.SharedAuthRememberAvailable || a.SharedAuthRememberHeld || a.SharedAuthRequestID >= 0 ||
        scr_SharedAuthRememberBlocked(g, username))
        return false;
    if (!scr_SharedAuthRememberAcquire(g, username, 0)) return false;
    // Noted before the unlock, which wipes the key.
    const bool found = !a.SharedAuthRememberKey.empty();
    scr_SharedAuthRememberUnlock(g);
    return found;
}

// The bars on both sides make a text search match whole names only: "|0:ann|" is not found in
// "|0:anna|". The scope digit keeps the two services' names apart.
std::string scr_SharedAuthRememberBlockID(Game& g, std::string_view username) {
    return "|" + std::to_string(sharedAuthRememberScope(g)) + ":" + sharedAuthLower(username) + "|";
}

bool scr_SharedAuthRememberBlocked(Game& g, std::string_view username) {
    return g.ServerController.SharedAuthRememberBlockedNames.find(
               scr_SharedAuthRememberBlockID(g, username)) != std::string::npos;
}

void scr_SharedAuthRememberBlock(Game& g, std::string_view username) {
    // Keeping entries unique matters to scr_SharedAuthRememberUnblock, which erases just the first
    // match.
    if (scr_SharedAuthRememberBlocked(g, username)) return;
    g.ServerController.SharedAuthRememberBlockedNames += scr_SharedAuthRememberBlockID(g, username);
}

void scr_SharedAuthRememberUnblock(Game& g, std::string_view username) {
    std::string& list = g.ServerController.SharedAuthRememberBlockedNames;
    const std::string id = scr_SharedAuthRememberBlockID(g, username);
    const size_t at = list.find(id);
    if (at != std::string::npos) list.erase(at, id.size());
}

// Starts a sign-in with the stored key. Returns the request id, or -1 with the reason in
// SharedAuthLastError. On success the hold outlives this function, so that the answer's new key
// can be written under the same lock.
int scr_SharedAuthBeginRemembered(Game& g, std::string_view username) {
    obj_ServerController& a = g.ServerController;
    const std::string name = sharedAuthLower(username);
    a.SharedAuthLastError.clear();
    auto refuse = [&](const char* word) {
        a.SharedAuthLastError = word;
        return -1;
    };
    if (!a.SharedAuthRememberAvailable) return refuse("remember-storage-unavailable");
    if (a.SharedAuthRequestID >= 0) return refuse("request-pending");
    if (!scr_SharedAuthUsernameValid(name)) return refuse("invalid-input");
    if (sharedAuthRateLimited(g)) return refuse("rate-limited");
    if (scr_SharedAuthRememberBlocked(g, name)) return refuse("remember-uncertain");
    if (!scr_SharedAuthRememberAcquire(g, name, 0)) return refuse("remember-storage-unavailable");
    // The acquire also succeeds when there is no record, so the empty key is tested separately.
    if (a.SharedAuthRememberKey.empty()) {
        scr_SharedAuthRememberUnlock(g);
        return refuse("no-remembered-login");
    }
    // The current session is dropped only now, with a key in hand; each refusal above leaves it
    // alone.
    scr_SharedAuthClearSession(g);
    std::string body = sharedAuthRememberedLoginBody(name, a.SharedAuthRememberKey);
    a.SharedAuthPendingUsername = name;
    const int id = sharedAuthStartSingle(g, kAuthRememberedLogin, std::move(body), {});
    // If the request does not start, no answer will come to end the hold, so it is released here.
    // The name is blocked as well.
    if (id < 0) {
        scr_SharedAuthRememberBlock(g, name);
        scr_SharedAuthRememberUnlock(g);
    }
    return id;
}

// Deletes the local record first and then asks the service to revoke it, so the device forgets the
// key even if the service cannot be reached. Returns the request id, or -1 with the reason in
// SharedAuthLastError.
int scr_SharedAuthBeginRememberForget(Game& g, std::string_view username) {
    obj_ServerController& a = g.ServerController;
    const std::string name = sharedAuthLower(username);
    a.SharedAuthLastError.clear();
    auto refuse = [&](const char* word) {
        a.SharedAuthLastError = word;
        return -1;
    };
    if (!a.SharedAuthRememberAvailable || a.SharedAuthRequestID >= 0)
        return refuse("remember-storage-unavailable");
    bool unusable = false;
    if (!acquire(g, name, 5000, true, unusable)) {
        // A record that cannot be read cannot be revoked either; it is gone locally.
        if (!unusable) return refuse("remember-storage-unavailable");
        scr_SharedAuthRememberBlock(g, name);
        return refuse("forget-unconfirmed");
    }
    if (a.SharedAuthRememberSecret.empty()) {
        scr_SharedAuthRememberUnlock(g);
        return refuse("no-remembered-login");
    }
    // Built while the secret is still held, since the unlock wipes it.
    std::string body = sharedAuthRememberedRevokeBody(name, a.SharedAuthRememberSecret);
    // The revoke is sent only after the store has confirmed the delete with 1; otherwise the
    // request ends here with the record's fate unknown.
    if (scr_SharedAuthRememberCall(g, a.SharedAuthRememberDeleteFunction, a.SharedAuthRememberScope,
                                   name)
            .number != 1) {
        sharedAuthWipe(body);
        scr_SharedAuthRememberUnlock(g);
        return refuse("remember-storage-unavailable");
    }
    // The block stays even if the request below fails to start; a later successful store for this
    // name lifts it.
    scr_SharedAuthRememberBlock(g, name);
    a.SharedAuthPendingUsername = name;
    const int id = sharedAuthStartSingle(g, kAuthRememberedRevoke, std::move(body), {});
    if (id < 0) scr_SharedAuthRememberUnlock(g);
    return id;
}

// On network close, passes on what the next scr_SharedAuthRememberInit needs through globals.
void sharedAuthRememberRelease(Game& g) {
    obj_ServerController& a = g.ServerController;
    if (a.SharedAuthRememberHeld && a.SharedAuthRequestID >= 0) {
        const int kind = a.SharedAuthRequestKind;
        // A sign-in that was still waiting may have been processed by the service without its new
        // key arriving. Its name is handed over so that the next init blocks it. A plain login
        // counts only if the user opted in to being remembered.
        if (kind == kAuthRememberedLogin ||
            (kind == kAuthLogin && a.SharedAuthRememberPendingOptIn))
            g.global.RestartRememberSkipUsername = a.SharedAuthRememberUsername;
    }
    scr_SharedAuthAbandonOnClose(g);
    // Copied last, after the abandon call, so that the list is handed over in its final state.
    g.global.RestartRememberBlockedNames = a.SharedAuthRememberBlockedNames;
}
