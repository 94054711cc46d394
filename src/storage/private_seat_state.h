// The private-seat fields of obj_ServerController: the pairing panel and codes on show, the
// client's device answers, the directory signing code and the guest registration limits.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

// The public tag every copy that must work together signs under on a private directory.
// Not a secret: it separates this protocol's signatures from every other use of the key.
inline constexpr const char* kDefaultDirectorySigningCode = "5f3a9c2e71b04d86a2e9c7f1";

// A private-directory seat chosen in the pairing panel: a lobby seat (its account in
// SeatHigh, SeatLow 0) or a campaign seat (its opaque id), of galaxy High-Low.
struct PrivateDirectoryCodeSeatRef {
    bool Lobby = false;
    uint32_t High = 0, Low = 0;
    int64_t SeatHigh = 0, SeatLow = 0;
};

struct PrivateSeatState {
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
};
