// The private-seat fields of obj_ServerController: the pairing panel and codes on show, the
// client's device answers, the directory signing code and the guest registration limits.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// The public tag every copy that must work together signs under on a private directory.
// Not a secret: it separates this protocol's signatures from every other use of the key.
inline constexpr const char* kDefaultDirectorySigningCode = "5f3a9c2e71b04d86a2e9c7f1";

// A private-directory seat chosen in the pairing panel: a lobby seat (its account in
// SeatHigh, SeatLow 0) or a campaign seat (its opaque id), of galaxy High-Low. Row and Slot
// place it in the walk: lobby index and seat index, or deadline row and player slot.
struct PrivateDirectoryCodeSeatRef {
    bool Lobby = false;
    uint32_t High = 0, Low = 0;
    int64_t SeatHigh = 0, SeatLow = 0;
    int Row = -1, Slot = 0;
    int64_t Account = 0;
    std::string Player{}, Galaxy{};
};

// A one-time seat challenge: the nonce a connection must sign for the seat it asks for.
struct PrivateSeatChallenge {
    int connection = 0;  // the request serial
    uint32_t campaign_high = 0, campaign_low = 0;
    uint32_t seat_high = 0, seat_low = 0;
    std::string public_key;  // "" accepts any valid key
    std::string nonce;
    int64_t expires_ms = 0;
    bool used = false;
};

// A profile held until its connection proves a key of the seat (or the host approves a
// first device).
struct PrivateSeatRequest {
    int socket = -1;
    PrivateSeatChallenge challenge;
    std::vector<uint8_t> bytes;
    bool first_device = false;
    bool approval = false;
    std::string key;
    std::string galaxy, label;
    int64_t expires_ms = 0;
};

// An open pairing challenge.
struct PrivatePairRequest {
    int socket = -1;
    std::string nonce;
    int64_t expires_ms = 0;
};

// The record of a profile passing the dispatcher again: a seat request's held profile
// (pairing false) or the profile built for a redeemed pairing code.
struct PrivatePairReplay {
    int socket = -1;
    std::vector<uint8_t> bytes;
    bool approval = false;
    bool pairing = false;
    bool recovery = false;
    std::string key;
    PrivateSeatChallenge challenge;
    std::string code;  // a secret: never logged
    std::string nonce;
    uint32_t kind = 0, identity_high = 0, identity_low = 0;
};

// Fields of obj_ServerController: the private-seat client state that a join forgets (the
// pairing code stays). The client's seat proof fills it; the seat files clear it.
struct PrivateSeatClientState {
    std::string PrivateDirectoryClientKey;
    std::string PrivateSeatClientCode;  // a secret
    std::string PrivatePairNonce;
    std::string PrivatePairPublic;
};

struct PrivateSeatState {
    std::vector<PrivateSeatRequest> PrivateSeatRequests;
    std::optional<PrivatePairReplay> PrivateSeatReplay;
    std::vector<PrivatePairRequest> PrivatePairRequests;
    // The approval prompt on show: its serial, since when, and whether the approve key has
    // been seen up since then (a key held from before must not approve).
    int PrivateSeatPromptSerial = 0;
    int64_t PrivateSeatPromptShownMS = 0;
    bool PrivateSeatPromptKeyReleased = false;
    // Set by the host screen that draws the approval prompt. A host that cannot show it (no
    // screen, or none drawing the prompt yet) trusts a seat's first proving device instead of
    // holding the player at a prompt nobody sees.
    bool PrivateSeatPromptDrawn = false;

    bool PrivatePairPanel = false;
    int PrivatePairSeat = -1;
    std::optional<PrivateDirectoryCodeSeatRef> PrivateDirectoryCodeSeat;
    std::string PrivatePairDisplay;  // a secret: never logged
    int64_t PrivatePairDisplayUntil = 0;
    bool PrivatePairDisplayRecovery = false;

    // Settings (kept across resets): the signing tag and the limits on new guest ids, so a
    // flood of fresh keys cannot grow the principal registry without bound.
    std::string PrivateDirectorySigningCode = kDefaultDirectorySigningCode;
    int PrivateDirectoryGuestsPerMinute = 30;
    int64_t PrivateDirectoryGuestCap = 100000;
    // Run-clock times of the registrations of the last minute.
    std::deque<int64_t> PrivateDirectoryGuestTimes;
    // Run-clock times of the pairing challenges of the last minute: every challenge is one
    // guess at a code, so their rate bounds how fast codes can be tried.
    int PrivatePairChallengesPerMinute = 20;
    std::deque<int64_t> PrivatePairChallengeTimes;
};
