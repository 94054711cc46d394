// The nine request kinds over cpp-httplib; JSON through nlohmann's non-throwing parser.
#include "account_service/account_api.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include <thread>
#include "platform/secure_crypto.h"

namespace {
using Json = nlohmann::json;

// Upper limit in bytes, not characters, that textMember puts on a string member: 1024 bytes pass,
// 1025 are refused, and non-ASCII text reaches the limit with fewer characters.
constexpr size_t kMaxText = 1024;

void answer(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    // The replace handler turns invalid UTF-8 into U+FFFD; with the default handler dump would
    // throw. The -1 keeps the JSON on one line.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}
void answerEmpty(httplib::Response& res, int status) {
    res.status = status;
}

// The request's body as a JSON object; 422 answered when it is not one.
bool bodyObject(const httplib::Request& req, httplib::Response& res, Json& out) {
    // With exceptions turned off, malformed text gives a discarded value instead of a throw. Valid
    // JSON such as [1] is refused as well, so callers can use find and contains on out without
    // checking its type. On false the answer is already set and the caller only has to return.
    out = Json::parse(req.body, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        answer(res, 422, {{"error", "invalid-json"}});
        return false;
    }
    return true;
}

// A string member of 1 to kMaxText bytes.
bool textMember(const Json& j, const char* name, std::string& out) {
    // A missing, null, numeric or empty member gives false. out is assigned before its length is
    // tested, so after false it may hold an overlong value and must not be used.
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return !out.empty() && out.size() <= kMaxText;
}

// Time for the rate limits, which need only differences. A change of the system clock does not
// shift it, and it cannot be compared with the store's unixNow.
int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The store compares names without regard to ASCII case, so the limits do too.
std::string foldedName(std::string s) {
    // Changes only the bytes A to Z, whatever the locale, which is the folding SQLite's NOCASE
    // applies to the username column. "BoB" and "bob" thus share one allowance instead of having
    // one per spelling.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The limiter's non-zero result goes out unchanged as Retry-After, which HTTP clients read as
// seconds.
void tooMany(httplib::Response& res, int64_t waitSeconds) {
    res.set_header("Retry-After", std::to_string(waitSeconds));
    answer(res, 429, {{"error", "too-many-requests"}});
}

// The scheme must match exactly, with its capital and one space: "Bearer abc" gives "abc". A
// missing header, another scheme or a bare prefix gives an empty string, which matches no token
// because issueToken never stores an empty one.
std::string bearer(const httplib::Request& req) {
    std::string h = req.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    return h.size() > prefix.size() && h.compare(0, prefix.size(), prefix) == 0
               ? h.substr(prefix.size())
               : std::string();
}

// Kept apart from methodAvailable so that the PUT handler can tell an unknown word (422) from a
// known method that cannot be chosen (409).
bool methodWord(const std::string& m) {
    return m == "email" || m == "discord" || m == "push";
}
// Email and push are offered on every local account; Discord is never linked.
bool methodAvailable(const std::string& m) {
    // Must agree with the "available" flags in prefsJson, or clients would be offered a method
    // that the PUT handler refuses.
    return m == "email" || m == "push";
}

// The shape that both GET and PUT answer with. An empty preferred is how the store reports an
// account with no saved row, and it becomes "needs_selection" with a null preferred_method.
Json prefsJson(const NotificationPrefs& p) {
    Json j = Json::object();
    j["status"] = p.preferred.empty() ? "needs_selection" : "configured";
    j["methods"] = Json::array({{{"method", "email"}, {"available", true}},
                                {{"method", "discord"}, {"available", false}},
                                {{"method", "push"}, {"available", true}}});
    j["preferred_method"] = p.preferred.empty() ? Json(nullptr) : Json(p.preferred);
    j["last_chance_additional_methods"] = p.additional;
    return j;
}
}  // namespace

// Copies the fault and counts it down under one lock, so concurrent requests cannot use it more
// often than planned. With times = 2 the first call leaves 1 and the second reaches 0 and erases
// the entry. The count is tested after the decrement, so a times of 0 still serves one request.
bool AccountApi::takeFault(const std::string& path, Fault& out) {
    std::lock_guard lock(faultMutex_);
    auto it = faults_.find(path);
    if (it == faults_.end()) return false;
    out = it->second;
    if (--it->second.times <= 0) faults_.erase(it);
    return true;
}

int AccountApi::directoryOf(const httplib::Request& req) const {
    auto it = req.headers.find("X-Directory-Key");
    if (it == req.headers.end()) return 0;
    // The key is hashed before the lookup because only digests are held. They sit in options_, a
    // copy made at construction, so a directory added to the store later is not recognised by this
    // object.
    return options_.directoryKeyHashes.count(sha256Hex(it->second)) ? 1 : -1;
}

// The handlers capture this, so the AccountApi must outlive the server's use of them.
void AccountApi::install(HttpFront& svr) {
    // Only a recognised key gives priority; a wrong one (-1) counts here like none. The check
    // reads nothing but options_, so it needs neither a lock nor the database.
    svr.setPriority([this](const httplib::Request& req) { return directoryOf(req) == 1; });
    svr.setPreRouting([this](const httplib::Request& req, httplib::Response& res) {
        // Paths under /_test/ are exempt, so a planned fault can never block the routes that plan
        // and observe faults.
        if (!options_.testFaults || req.path.starts_with("/_test/"))
            return HttpFront::Outcome::Unhandled;
        Fault f;
        if (!takeFault(req.path, f)) return HttpFront::Outcome::Unhandled;
        // takeFault has already released faultMutex_, so the sleep does not hold up other requests
        // at that lock. The delay comes before every outcome, a drop included.
        if (f.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(f.delayMs));
        // A drop wins over the planned status, headers and body, which are then ignored. With
        // status 0 the planned headers and body are ignored too, and the real route answers.
        if (f.drop) {
            res.status = 200;
            res.set_header("Content-Type", "application/json");
            return HttpFront::Outcome::Drop;
        }
        if (f.status == 0) return HttpFront::Outcome::Unhandled;
        res.status = f.status;
        for (const auto& [k, v] : f.headers) res.set_header(k, v);
        if (!f.body.empty()) res.set_content(f.body, "application/json");
        return HttpFront::Outcome::Handled;
    });

    // When the option is off these routes are not registered at all, so no handler has to check it
    // again.
    if (options_.testFaults) {
        svr.Post("/_test/fault", [this](const httplib::Request& req, httplib::Response& res) {
            Json j;
            std::string path;
            // When the body is not an object, bodyObject has already written the JSON error and
            // answerEmpty only sets the same 422 again. A missing path gets a 422 without a body.
            if (!bodyObject(req, res, j) || !textMember(j, "path", path))
                return answerEmpty(res, 422);
            Fault f;
            // Absent members take these defaults, so a request with only a path plans one fault
            // that changes nothing and is used up by the next request.
            f.status = j.value("status", 0);
            f.delayMs = j.value("delay_ms", 0);
            f.drop = j.value("drop", false);
            f.times = j.value("times", 1);
            f.body = j.value("body", std::string());
            if (auto h = j.find("headers"); h != j.end() && h->is_object())
                for (const auto& [k, v] : h->items())
                    if (v.is_string()) f.headers[k] = v.get<std::string>();
            // The fault is fully built before the lock is taken. Storing it replaces any earlier
            // plan for the path, along with the uses that plan had left.
            std::lock_guard lock(faultMutex_);
            faults_[path] = f;
            answerEmpty(res, 204);
        });
        svr.Post("/_test/expire-tokens", [this](const httplib::Request&, httplib::Response& res) {
            store_.expireAllTokens();
            answerEmpty(res, 204);
        });
        // The rows held, so that a test can watch the expired ones go.
        svr.Get("/_test/counts", [this](const httplib::Request&, httplib::Response& res) {
            answer(res, 200,
                   {{"challenges", store_.challengeCount()}, {"tokens", store_.tokenCount()}});
        });
    }

    svr.Get("/health", [](const httplib::Request&, httplib::Response& res) {
        answer(res, 200, {{"ok", true}});
    });

    svr.Post("/login", [this](const httplib::Request& req, httplib::Response& res) {
        Json j;
        std::string user, pass, secret;
        if (!bodyObject(req, res, j)) return;
        if (!textMember(j, "username", user) || !textMember(j, "password", pass))
            return answer(res, 422, {{"error", "invalid-request"}});
        // A remember_device that is missing or not a boolean counts as false and is not refused.
        bool remember = j.contains("remember_device") && j["remember_device"].is_boolean() &&
                        j["remember_device"].get<bool>();
        // A secret that is present but unusable is refused even when remember_device is false; an
        // absent one leaves secret empty, which makes rememberDevice create a new device.
        if (j.contains("remembered_device_secret") &&
            !textMember(j, "remembered_device_secret", secret))
            return answer(res, 422, {{"error", "invalid-request"}});
        // Every attempt holds its allowances while the password is checked and keeps them only
        // when it fails: a flood of guesses is turned away before the costly hash, and
        // concurrent guesses cannot overrun the limits.
        LoginGuard::Ticket ticket;
        if (int64_t wait = logins_.begin(foldedName(user), req.remote_addr, steadyMs(), ticket);
            wait != 0)
            return tooMany(res, wait);
        int id = store_.checkPassword(user, pass);
        // Nothing may return between begin and end, or the attempt's allowances would stay held.
        logins_.end(ticket, id != 0, steadyMs());
        // checkPassword gives 0 for an unknown name and for a wrong password alike, so the answer
        // does not tell which it was.
        if (id == 0) return answer(res, 401, {{"error", "invalid-credentials"}});
        std::string token = store_.issueToken(id, options_.tokenSeconds);
        if (token.empty()) return answer(res, 503, {{"error", "unavailable"}});
        Json out = {{"token", token}, {"expires_in_seconds", options_.tokenSeconds}};
        if (remember) {
            auto issue = store_.rememberDevice(id, secret);
            if (!issue) return answer(res, 503, {{"error", "unavailable"}});
            out["remembered_key"] = issue->key;
            out["remembered_key_expires_at"] = issue->keyExpiresAt;
            // Sent only when the store made a new secret. A client whose own secret was recognised
            // gets no such member and keeps the one it has.
            if (!issue->newDeviceSecret.empty())
                out["remembered_device_secret"] = issue->newDeviceSecret;
        }
        answer(res, 200, out);
    });

    svr.Post("/logout", [this](const httplib::Request& req, httplib::Response& res) {
        std::string token = bearer(req);
        // The token is looked up first because revokeToken does not report whether it removed
        // anything. A second logout with the same token therefore gets 401.
        if (token.empty() || store_.tokenAccount(token) == 0)
            return answer(res, 401, {{"error", "invalid-token"}});
        store_.revokeToken(token);
        answerEmpty(res, 204);
    });

    svr.Post("/game-challenges", [this](const httplib::Request& req, httplib::Response& res) {
        Json j;
        std::string game, id, secret;
        if (!bodyObject(req, res, j)) return;
        if (!textMember(j, "game_id", game) || game.size() > 64)
            return answer(res, 422, {{"error", "invalid-request"}});
        const int directory = directoryOf(req);
        // A wrong key is refused outright and does not fall back to a stranger's limits.
        if (directory < 0) return answer(res, 401, {{"error", "invalid-directory-key"}});
        if (directory == 0) {
            if (int64_t wait = challengeCreation_.take(req.remote_addr, steadyMs()); wait != 0)
                return tooMany(res, wait);
        }
        bool full = false;
        // The same test picks both the pool that is counted and the cap it is held to. A full pool
        // and a failed write both end in 503.
        if (!store_.createChallenge(
                game, options_.challengeSeconds, directory == 1,
                directory == 1 ? options_.maxDirectoryChallenges : options_.maxChallenges, id,
                secret, full))
            return answer(res, 503, {{"error", "unavailable"}});
        // The redeem secret leaves the service only here. The store keeps just its hash, so a
        // client that loses this answer has to create a new challenge.
        answer(res, 201,
               {{"challenge_id", id},
                {"redeem_secret", secret},
                {"expires_in_seconds", options_.challengeSeconds}});
    });

    svr.Post(
        "/game-challenges/approve", [this](const httplib::Request& req, httplib::Response& res) {
            // The token is checked before the body, so a bad token gets 401 whatever was sent with
            // it.
            int account = store_.tokenAccount(bearer(req));
            if (account == 0) return answer(res, 401, {{"error", "invalid-token"}});
            Json j;
            std::string id;
            if (!bodyObject(req, res, j)) return;
            if (!textMember(j, "challenge_id", id))
                return answer(res, 422, {{"error", "invalid-request"}});
            int status = store_.approveChallenge(id, account);
            if (status != 0)
                return answer(res, status, {{"error", status == 404 ? "unknown" : "conflict"}});
            answer(res, 200, {{"approved", true}});
        });

    svr.Post(
        "/game-challenges/redeem", [this](const httplib::Request& req, httplib::Response& res) {
            Json j;
            std::string id, secret;
            if (!bodyObject(req, res, j)) return;
            if (!textMember(j, "challenge_id", id) || !textMember(j, "redeem_secret", secret) ||
                secret.size() > 256)
                return answer(res, 422, {{"error", "invalid-request"}});
            int account = 0;
            // No bearer token is needed here: the redeem secret is the proof. A 409 leaves the
            // challenge as it was, so the caller can ask again until it is approved or expires.
            int status = store_.redeemChallenge(id, secret, account);
            if (status != 0)
                return answer(res, status, {{"error", status == 404 ? "unknown" : "not-approved"}});
            answer(res, 200, {{"valid", true}, {"account_id", account}});
        });

    auto prefsGet = [this](const httplib::Request& req, httplib::Response& res) {
        int account = store_.tokenAccount(bearer(req));
        if (account == 0) return answer(res, 401, {{"error", "invalid-token"}});
        answer(res, 200, prefsJson(store_.prefs(account)));
    };
    svr.Get("/me/notification-preferences", prefsGet);

    svr.Put("/me/notification-preferences",
            [this](const httplib::Request& req, httplib::Response& res) {
                int account = store_.tokenAccount(bearer(req));
                if (account == 0) return answer(res, 401, {{"error", "invalid-token"}});
                Json j;
                if (!bodyObject(req, res, j)) return;
                auto pref = j.find("preferred_method");
                auto extra = j.find("last_chance_additional_methods");
                // Both members are required, but the array may be empty.
                if (pref == j.end() || !pref->is_string() || extra == j.end() || !extra->is_array())
                    return answer(res, 422, {{"error", "invalid-request"}});
                NotificationPrefs p;
                p.preferred = pref->get<std::string>();
                if (!methodWord(p.preferred))
                    return answer(res, 422, {{"error", "invalid-request"}});
                if (!methodAvailable(p.preferred))
                    return answer(res, 409, {{"error", "method-unavailable"}});
                // The whole list is checked before anything is stored, and the first bad entry
                // decides the answer: "fax" gives 422, "discord" 409. The preferred method is left
                // out of the extras, so "email" with ["email","push"] stores only "push".
                for (const auto& m : *extra) {
                    if (!m.is_string() || !methodWord(m.get<std::string>()))
                        return answer(res, 422, {{"error", "invalid-request"}});
                    if (!methodAvailable(m.get<std::string>()))
                        return answer(res, 409, {{"error", "method-unavailable"}});
                    if (m.get<std::string>() != p.preferred)
                        p.additional.push_back(m.get<std::string>());
                }
                if (!store_.setPrefs(account, p))
                    return answer(res, 503, {{"error", "unavailable"}});
                answer(res, 200, prefsJson(p));
            });

    svr.Post("/login/remembered", [this](const httplib::Request& req, httplib::Response& res) {
        Json j;
        std::string user, key;
        if (!bodyObject(req, res, j)) return;
        if (!textMember(j, "username", user) || !textMember(j, "remembered_key", key))
            return answer(res, 422, {{"error", "invalid-request"}});
        RememberedIssue issue;
        // A successful call replaces the key, so the one just presented stops working and the
        // client must save the new key from this answer.
        int id = store_.useRememberedKey(user, key, issue);
        if (id == 0) return answer(res, 401, {{"error", "invalid-key"}});
        std::string token = store_.issueToken(id, options_.tokenSeconds);
        if (token.empty()) return answer(res, 503, {{"error", "unavailable"}});
        answer(res, 200,
               {{"token", token},
                {"expires_in_seconds", options_.tokenSeconds},
                {"remembered_key", issue.key},
                {"remembered_key_expires_at", issue.keyExpiresAt}});
    });

    svr.Post("/login/remembered/revoke", [this](const httplib::Request& req,
                                                httplib::Response& res) {
        Json j;
        std::string user, secret;
        if (!bodyObject(req, res, j)) return;
        if (!textMember(j, "username", user) || !textMember(j, "remembered_device_secret", secret))
            return answer(res, 422, {{"error", "invalid-request"}});
        // The device secret stands in for a login. Revoking removes the device's row, so a repeat
        // gets 401; session tokens already issued are untouched and last until they expire or are
        // revoked.
        if (!store_.revokeDevice(user, secret))
            return answer(res, 401, {{"error", "unknown-device"}});
        answerEmpty(res, 204);
    });
}
