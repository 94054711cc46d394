// The local account service's store: accounts, tokens, remembered devices, challenges and
// notification preferences in one SQLite file. Every secret is kept only as a hash.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

struct NotificationPrefs {
    std::string preferred;  // empty: none chosen
    std::vector<std::string> additional;
};

struct RememberedIssue {
    std::string key;
    int64_t keyExpiresAt = 0;
    std::string newDeviceSecret;  // empty when the device kept its secret
};

class AccountStore {
  public:
    ~AccountStore();
    // Opens (creating when missing) the database; false with a reason.
    bool open(const std::string& path, std::string& error);

    // False when the name is taken or the password cannot be hashed.
    bool createAccount(const std::string& username, const std::string& password, int iterations,
                       std::string& error);
    // The hashing cost of a check for a name with no account, which must cost what a wrong
    // password costs or the answer's timing tells which names exist.
    void setDecoyIterations(int iterations) { decoyIterations_ = iterations; }
    // The account id when the password is right, else 0.
    int checkPassword(const std::string& username, const std::string& password);
    int accountByName(const std::string& username);

    std::string issueToken(int accountId, int64_t lifetimeSeconds);
    int tokenAccount(const std::string& token);  // 0 when unknown or expired
    void revokeToken(const std::string& token);
    void expireAllTokens();

    // A fresh remembered key for the device of `deviceSecret` (a new device when it is empty
    // or not this account's).
    std::optional<RememberedIssue> rememberDevice(int accountId, const std::string& deviceSecret);
    // The account whose device holds this valid key; the key is renewed in `issue`.
    int useRememberedKey(const std::string& username, const std::string& key,
                         RememberedIssue& issue);
    bool revokeDevice(const std::string& username, const std::string& deviceSecret);

    // Challenges: create; approve (0 ok, 404 unknown or expired, 409 conflict); redeem (the
    // approving account, or 404 unknown, expired, used or wrong secret, 409 not approved).
    // A challenge for a directory or a stranger, while that side holds fewer than `cap`
    // (else false with `full` set).
    bool createChallenge(const std::string& gameId, int64_t lifetimeSeconds, bool forDirectory,
                         int64_t cap, std::string& id, std::string& secret, bool& full);
    int approveChallenge(const std::string& id, int accountId);
    int redeemChallenge(const std::string& id, const std::string& secret, int& accountId);
    int64_t challengeCount();
    int64_t tokenCount();
    // Deletes expired challenges and tokens; how many rows went.
    int64_t purgeExpired();

    // Directories ask for challenges with a key of their own, kept here only as its hash.
    bool addDirectory(const std::string& name, const std::string& key, std::string& error);
    std::set<std::string> directoryKeyHashes();

    NotificationPrefs prefs(int accountId);
    bool setPrefs(int accountId, const NotificationPrefs& p);

  private:
    bool exec(const char* sql);
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    int decoyIterations_ = 210000;
    std::string decoySalt_;
};

int64_t unixNow();
