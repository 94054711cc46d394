// SQLite behind the local account service. Every statement is prepared with bound values.
#include "account_service/account_store.h"

#include <sqlite3.h>

#include <chrono>

#include "platform/secure_crypto.h"

namespace {
// 30 * 86400 = 2,592,000 seconds, or 30 days, counted afresh each time a key is issued.
constexpr int64_t kRememberedKeySeconds = 30LL * 86400;

// One prepared statement, finalised on scope exit.
class Stmt {
  public:
    // If preparing fails, SQLite leaves s_ null. row and done test for that and return false, so
    // bad SQL shows up as a failed statement, and finalising null does nothing.
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() { sqlite3_finalize(s_); }
    // Parameters count from 1, while the columns read by integer and text count from 0.
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary such as
    // sha256Hex(token) may be gone before the statement runs.
    Stmt& bind(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bind(int i, int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    // Each call advances one row. False means either no more rows or an error; the two are not
    // told apart.
    bool row() { return s_ && sqlite3_step(s_) == SQLITE_ROW; }
    // For statements that return no rows. A broken constraint, such as a duplicate key, gives
    // false, but a DELETE or UPDATE that matches nothing still gives true.
    bool done() { return s_ && sqlite3_step(s_) == SQLITE_DONE; }
    // Like text, meaningful only after row has returned true. A NULL column reads as 0 here and as
    // an empty string there.
    int64_t integer(int c) { return sqlite3_column_int64(s_, c); }
    std::string text(int c) {
        // The pointer lasts only until the next step or the finalise, so the text is copied out at
        // once.
        auto* p = sqlite3_column_text(s_, c);
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    }

  private:
    sqlite3_stmt* s_ = nullptr;
};
}  // namespace

int64_t unixNow() {
    // Wall-clock seconds, because expiry times are stored in the database and must keep their
    // meaning after a restart, which a steady clock would not give.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

AccountStore::~AccountStore() {
    // SQLite refuses to close while statements are open. Each Stmt lives inside one member
    // function, so none remains by now. A failed open can leave a handle too, and it is released
    // here.
    if (db_) sqlite3_close(db_);
}

bool AccountStore::exec(const char* sql) {
    // Runs its text as it stands, without bound values, so pass only fixed SQL. It takes no lock:
    // expireAllTokens holds mutex_ around it, while open does not and so must finish before other
    // threads use the store.
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool AccountStore::open(const std::string& path, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually provides a handle even when opening fails, so that the message can be
        // read from it; it is null only when memory ran out.
        error = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
        return false;
    }
    // A statement that finds the database locked by another connection retries for up to 2000 ms
    // before it fails.
    sqlite3_busy_timeout(db_, 2000);
    // Made once per open, and needed before the first checkPassword, which hashes with it when the
    // name is unknown.
    decoySalt_ = secureRandomHex(16);
    // In WAL mode NORMAL never corrupts the file; a power cut can lose the latest commits only
    // (a challenge, a token or a setting just written), and a commit no longer waits for the
    // disk.
    bool ok = exec("PRAGMA journal_mode=WAL;") && exec("PRAGMA synchronous=NORMAL;") &&
              exec(
                  "CREATE TABLE IF NOT EXISTS accounts(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " username TEXT NOT NULL UNIQUE COLLATE NOCASE, salt TEXT NOT NULL,"
                  " hash TEXT NOT NULL, iterations INTEGER NOT NULL);"
                  "CREATE TABLE IF NOT EXISTS tokens(hash TEXT PRIMARY KEY,"
                  " account_id INTEGER NOT NULL, expires_at INTEGER NOT NULL);"
                  "CREATE TABLE IF NOT EXISTS devices(secret_hash TEXT PRIMARY KEY,"
                  " account_id INTEGER NOT NULL, key_hash TEXT NOT NULL,"
                  " key_expires_at INTEGER NOT NULL);"
                  "CREATE TABLE IF NOT EXISTS challenges(id TEXT PRIMARY KEY,"
                  " secret_hash TEXT NOT NULL, game_id TEXT NOT NULL,"
                  " expires_at INTEGER NOT NULL, approved_account INTEGER NOT NULL DEFAULT 0,"
                  " redeemed INTEGER NOT NULL DEFAULT 0);"
                  "CREATE INDEX IF NOT EXISTS challenges_expiry ON challenges(expires_at);"
                  "CREATE INDEX IF NOT EXISTS tokens_expiry ON tokens(expires_at);"
                  "CREATE TABLE IF NOT EXISTS notification_prefs(account_id INTEGER PRIMARY KEY,"
                  " preferred TEXT NOT NULL, additional TEXT NOT NULL);"
                  "CREATE TABLE IF NOT EXISTS directories(name TEXT PRIMARY KEY,"
                  " key_hash TEXT NOT NULL UNIQUE);");
    // A store made before directories asked for challenges of their own gains the column.
    if (ok) {
        // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, and ADD COLUMN has no such
        // clause, so the column is looked up first. A new database takes this path too, since the
        // CREATE text above does not have the column. Existing rows get 0 and count as strangers'
        // challenges.
        Stmt has(db_, "SELECT 1 FROM pragma_table_info('challenges') WHERE name = 'directory'");
        if (!has.row())
            ok = exec("ALTER TABLE challenges ADD COLUMN directory INTEGER NOT NULL DEFAULT 0;");
    }
    if (!ok) error = sqlite3_errmsg(db_);
    return ok;
}

bool AccountStore::createAccount(const std::string& username, const std::string& password,
                                 int iterations, std::string& error) {
    std::string salt = secureRandomHex(16);
    // Hashed before mutex_ is taken because it is slow by design and would hold up every other
    // call. The iteration count is stored in the row, so accounts may differ in it and
    // checkPassword uses each one's own.
    std::string hash = passwordHashHex(password, salt, iterations);
    if (salt.empty() || hash.empty()) {
        error = "the password could not be hashed";
        return false;
    }
    std::lock_guard lock(mutex_);
    Stmt s(db_, "INSERT INTO accounts(username, salt, hash, iterations) VALUES(?,?,?,?)");
    if (!s.bind(1, username).bind(2, salt).bind(3, hash).bind(4, int64_t(iterations)).done()) {
        error = "the username is taken";
        return false;
    }
    return true;
}

// mutex_ covers only the read of the row. The hash runs after it is released, so several logins
// can be checked at once and other calls do not wait for them.
int AccountStore::checkPassword(const std::string& username, const std::string& password) {
    std::string salt, hash;
    int64_t id = 0, iterations = 0;
    {
        std::lock_guard lock(mutex_);
        Stmt s(db_, "SELECT id, salt, hash, iterations FROM accounts WHERE username = ?");
        if (s.bind(1, username).row()) {
            id = s.integer(0);
            salt = s.text(1);
            hash = s.text(2);
            iterations = s.integer(3);
        }
    }
    // A row whose count lies outside 1 to 10,000,000 is treated like a missing account, which also
    // keeps the cast to int below in range. The decoy takes as long as a real check only as far as
    // decoyIterations_ matches the accounts' own count.
    if (id == 0 || iterations < 1 || iterations > 10000000) {
        // No such account: the same hash is worked and thrown away.
        std::string decoy = passwordHashHex(password, decoySalt_, decoyIterations_);
        (void)constantTimeEqual(decoy, std::string(decoy.size(), '0'));
        return 0;
    }
    std::string got = passwordHashHex(password, salt, int(iterations));
    // An empty result means that hashing failed, and is refused before the comparison.
    return !got.empty() && constantTimeEqual(got, hash) ? int(id) : 0;
}

int AccountStore::accountByName(const std::string& username) {
    std::lock_guard lock(mutex_);
    Stmt s(db_, "SELECT id FROM accounts WHERE username = ?");
    // AUTOINCREMENT ids start at 1, which leaves 0 free to mean "no account". checkPassword,
    // tokenAccount, useRememberedKey and the approved_account column rely on the same convention.
    return s.bind(1, username).row() ? int(s.integer(0)) : 0;
}

// Only the hash is stored, so the returned string is the sole copy of the token. An empty result
// means that nothing was issued.
std::string AccountStore::issueToken(int accountId, int64_t lifetimeSeconds) {
    std::string token = secureRandomHex(32);
    if (token.empty()) return {};
    std::lock_guard lock(mutex_);
    Stmt s(db_, "INSERT INTO tokens(hash, account_id, expires_at) VALUES(?,?,?)");
    if (!s.bind(1, sha256Hex(token))
             .bind(2, int64_t(accountId))
             .bind(3, unixNow() + lifetimeSeconds)
             .done())
        return {};
    return token;
}

int AccountStore::tokenAccount(const std::string& token) {
    std::lock_guard lock(mutex_);
    Stmt s(db_, "SELECT account_id FROM tokens WHERE hash = ? AND expires_at > ?");
    // The comparison is strict: a token issued at second 1000 for 3600 seconds expires at 4600,
    // works through 4599 and is refused from 4600 on.
    return s.bind(1, sha256Hex(token)).bind(2, unixNow()).row() ? int(s.integer(0)) : 0;
}

void AccountStore::revokeToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "DELETE FROM tokens WHERE hash = ?").bind(1, sha256Hex(token)).done();
}

void AccountStore::expireAllTokens() {
    std::lock_guard lock(mutex_);
    // The rows stay, refused by tokenAccount, until purgeExpired deletes them, so tokenCount does
    // not change here.
    exec("UPDATE tokens SET expires_at = 0;");
}

std::optional<RememberedIssue> AccountStore::rememberDevice(int accountId,
                                                            const std::string& deviceSecret) {
    RememberedIssue issue;
    issue.key = secureRandomHex(32);
    issue.keyExpiresAt = unixNow() + kRememberedKeySeconds;
    std::string secret = deviceSecret;
    std::lock_guard lock(mutex_);
    bool known = false;
    // The secret counts only if it belongs to this very account. An unknown one, or one from
    // another account, is ignored and a new device with its own secret is made.
    if (!secret.empty()) {
        Stmt s(db_, "SELECT 1 FROM devices WHERE secret_hash = ? AND account_id = ?");
        known = s.bind(1, sha256Hex(secret)).bind(2, int64_t(accountId)).row();
    }
    if (!known) {
        secret = secureRandomHex(32);
        issue.newDeviceSecret = secret;
    }
    // One test covers both random draws, before anything is written.
    if (issue.key.empty() || secret.empty()) return std::nullopt;
    // secret_hash is the primary key, so a known device has its row overwritten and its previous
    // key stops working at once, while a new device adds a row.
    Stmt s(db_,
           "INSERT OR REPLACE INTO devices(secret_hash, account_id, key_hash, key_expires_at)"
           " VALUES(?,?,?,?)");
    if (!s.bind(1, sha256Hex(secret))
             .bind(2, int64_t(accountId))
             .bind(3, sha256Hex(issue.key))
             .bind(4, issue.keyExpiresAt)
             .done())
        return std::nullopt;
    return issue;
}

int AccountStore::useRememberedKey(const std::string& username, const std::string& key,
                                   RememberedIssue& issue) {
    // accountByName takes mutex_ itself and releases it on return, so it has to be called before
    // the lock below.
    int id = accountByName(username);
    if (id == 0) return 0;
    // Held from the lookup to the update, so two requests with the same key cannot both succeed:
    // the second no longer finds the old hash.
    std::lock_guard lock(mutex_);
    std::string secretHash;
    {
        Stmt s(db_,
               "SELECT secret_hash FROM devices WHERE account_id = ? AND key_hash = ?"
               " AND key_expires_at > ?");
        if (!s.bind(1, int64_t(id)).bind(2, sha256Hex(key)).bind(3, unixNow()).row()) return 0;
        secretHash = s.text(0);
    }
    issue.key = secureRandomHex(32);
    issue.keyExpiresAt = unixNow() + kRememberedKeySeconds;
    // Tested before the update, so if no random key could be made the old one stays valid.
    if (issue.key.empty()) return 0;
    Stmt u(db_, "UPDATE devices SET key_hash = ?, key_expires_at = ? WHERE secret_hash = ?");
    // issue is already filled when the update fails, so callers must go by the returned id alone.
    return u.bind(1, sha256Hex(issue.key)).bind(2, issue.keyExpiresAt).bind(3, secretHash).done()
               ? id
               : 0;
}

bool AccountStore::revokeDevice(const std::string& username, const std::string& deviceSecret) {
    int id = accountByName(username);
    if (id == 0) return false;
    std::lock_guard lock(mutex_);
    Stmt s(db_, "DELETE FROM devices WHERE secret_hash = ? AND account_id = ?");
    // A DELETE that matches nothing still counts as done, so the number of changed rows decides.
    // It is read under the same lock because another statement on this connection would overwrite
    // it.
    return s.bind(1, sha256Hex(deviceSecret)).bind(2, int64_t(id)).done() &&
           sqlite3_changes(db_) > 0;
}

bool AccountStore::createChallenge(const std::string& gameId, int64_t lifetimeSeconds,
                                   bool forDirectory, int64_t cap, std::string& id,
                                   std::string& secret, bool& full) {
    full = false;
    id = secureRandomHex(16);
    secret = secureRandomHex(32);
    if (id.empty() || secret.empty()) return false;
    std::lock_guard lock(mutex_);
    // Counted and inserted under one lock, so that concurrent creations cannot pass the cap.
    Stmt count(db_, "SELECT COUNT(*) FROM challenges WHERE directory = ?");
    // Strangers and directories are counted apart, and expired rows count until they are purged.
    // With a cap of 20000, a creation that finds 19999 rows goes through and the next is refused.
    // A failed count is reported as full too.
    if (!count.bind(1, int64_t(forDirectory)).row() || count.integer(0) >= cap) {
        full = true;
        return false;
    }
    Stmt s(db_,
           "INSERT INTO challenges(id, secret_hash, game_id, expires_at, directory)"
           " VALUES(?,?,?,?,?)");
    return s.bind(1, id)
        .bind(2, sha256Hex(secret))
        .bind(3, gameId)
        .bind(4, unixNow() + lifetimeSeconds)
        .bind(5, int64_t(forDirectory))
        .done();
}

bool AccountStore::addDirectory(const std::string& name, const std::string& key,
                                std::string& error) {
    std::lock_guard lock(mutex_);
    // REPLACE removes any row that clashes on either unique column. Adding a known name changes
    // its key, and giving a key already in use to another name removes the directory that had it.
    Stmt s(db_, "INSERT OR REPLACE INTO directories(name, key_hash) VALUES(?,?)");
    if (!s.bind(1, name).bind(2, sha256Hex(key)).done()) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::set<std::string> AccountStore::directoryKeyHashes() {
    std::set<std::string> out;
    std::lock_guard lock(mutex_);
    Stmt s(db_, "SELECT key_hash FROM directories");
    while (s.row()) out.insert(s.text(0));
    return out;
}

int AccountStore::approveChallenge(const std::string& id, int accountId) {
    std::lock_guard lock(mutex_);
    Stmt s(db_,
           "SELECT approved_account, redeemed FROM challenges WHERE id = ? AND expires_at > ?");
    // Returns 0 or the HTTP status that the API passes on. An unknown id and an expired challenge
    // both give 404.
    if (!s.bind(1, id).bind(2, unixNow()).row()) return 404;
    int64_t approved = s.integer(0);
    // Approval can be repeated by the same account but not taken over: with 7 stored, account 7
    // passes again and account 8 gets 409. Once redeemed, a challenge gives 409 to everyone.
    if (s.integer(1) != 0 || (approved != 0 && approved != accountId)) return 409;
    Stmt u(db_, "UPDATE challenges SET approved_account = ? WHERE id = ?");
    return u.bind(1, int64_t(accountId)).bind(2, id).done() ? 0 : 409;
}

int AccountStore::redeemChallenge(const std::string& id, const std::string& secret,
                                  int& accountId) {
    std::lock_guard lock(mutex_);
    Stmt s(db_,
           "SELECT secret_hash, approved_account FROM challenges WHERE id = ? AND"
           " expires_at > ? AND redeemed = 0");
    if (!s.bind(1, id).bind(2, unixNow()).row()) return 404;
    // A wrong secret looks just like an unknown id. It is tested before the approval, so a caller
    // without the secret cannot learn whether the challenge was approved.
    if (!constantTimeEqual(s.text(0), sha256Hex(secret))) return 404;
    if (s.integer(1) == 0) return 409;
    // Set before the update, so the caller may use it only when 0 is returned.
    accountId = int(s.integer(1));
    Stmt u(db_, "UPDATE challenges SET redeemed = 1 WHERE id = ? AND redeemed = 0");
    // The update repeats the redeemed = 0 condition and must change exactly one row, so a
    // challenge is redeemed once even if another connection got there after the SELECT.
    return u.bind(1, id).done() && sqlite3_changes(db_) == 1 ? 0 : 404;
}

int64_t AccountStore::challengeCount() {
    std::lock_guard lock(mutex_);
    Stmt s(db_, "SELECT COUNT(*) FROM challenges");
    // Counts every row, expired ones included, until purgeExpired removes them.
    return s.row() ? s.integer(0) : 0;
}

int64_t AccountStore::tokenCount() {
    std::lock_guard lock(mutex_);
    Stmt s(db_, "SELECT COUNT(*) FROM tokens");
    return s.row() ? s.integer(0) : 0;
}

int64_t AccountStore::purgeExpired() {
    std::lock_guard lock(mutex_);
    // One reading of the clock serves both deletes. Their <= is the exact opposite of the > in the
    // lookups, so a row is purged only once it can no longer be used. Expired device keys are not
    // touched.
    int64_t now = unixNow(), gone = 0;
    if (Stmt(db_, "DELETE FROM challenges WHERE expires_at <= ?").bind(1, now).done())
        gone += sqlite3_changes(db_);
    if (Stmt(db_, "DELETE FROM tokens WHERE expires_at <= ?").bind(1, now).done())
        gone += sqlite3_changes(db_);
    return gone;
}

NotificationPrefs AccountStore::prefs(int accountId) {
    NotificationPrefs p;
    std::lock_guard lock(mutex_);
    Stmt s(db_, "SELECT preferred, additional FROM notification_prefs WHERE account_id = ?");
    // Without a row p stays blank, which the API reports as "needs_selection".
    if (s.bind(1, int64_t(accountId)).row()) {
        p.preferred = s.text(0);
        std::string extra = s.text(1);
        size_t start = 0;
        // Splits at commas and skips empty pieces. For "email,push" the first comma is at 5 and
        // gives "email"; start becomes 6, no further comma is found, the end at 10 gives "push",
        // and start = 11 ends the loop.
        while (start < extra.size()) {
            size_t comma = extra.find(',', start);
            if (comma == std::string::npos) comma = extra.size();
            if (comma > start) p.additional.push_back(extra.substr(start, comma - start));
            start = comma + 1;
        }
    }
    return p;
}

bool AccountStore::setPrefs(int accountId, const NotificationPrefs& p) {
    std::string extra;
    // Joined without escaping, so a method with a comma in it would come back from prefs as two.
    // The API lets through only its own fixed words, which have none.
    for (const auto& m : p.additional) extra += (extra.empty() ? "" : ",") + m;
    std::lock_guard lock(mutex_);
    Stmt s(db_,
           "INSERT OR REPLACE INTO notification_prefs(account_id, preferred, additional)"
           " VALUES(?,?,?)");
    // Replaces the account's whole row, so p must carry both settings. An empty list is stored as
    // an empty string and read back as an empty list.
    return s.bind(1, int64_t(accountId)).bind(2, p.preferred).bind(3, extra).done();
}
