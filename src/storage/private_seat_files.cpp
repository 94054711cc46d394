/*
 * Keeps a host's private-seat records in INI files: the device keys of each seat, the guest ids
 * given to keys, pairing codes and the directory's seat bindings. Readers check what they load and
 * give an empty or refusing answer when it does not pass. Writers load the present file before
 * changing it, save through saveOwnerOnly, and report a save as done only after a second IniFile
 * has read the same values back. Lobby and campaign data of one galaxy have separate files, chosen
 * by the path functions. The reset at the end touches memory only.
 */
#include "storage/private_seat_files.h"

#include <cmath>

#include "game.h"
#include "net/private_seat_wire.h"
#include "platform/ini.h"
#include "platform/owner_only_files.h"
#include "storage/data_root.h"

namespace {

// Counts stored entries looked at, not live ones: a valid grant at index 32 is not returned, and
// the purge in scr_PrivateSeatReadCodes then drops it.
constexpr size_t kGrantsLooked = 32;
// Five minutes as a fraction of a day, about 0.00347, because expires_at and dateTimeNow count in
// days.
constexpr double kGrantLifeDays = 5.0 / (24 * 60);

FileSystem& files(Game& g) {
    return g.platform.files();
}

// Keys must pass here before they are stored. Hex digits contain no bar, so a joined list of keys
// splits back into the same keys.
bool validKey(const std::string& key) {
    return scr_PrivateSeatHex(key, kDeviceKeyDigits);
}

// Seat 7, 3 gives "Seat_7-3". Stored files depend on this form, so changing it would orphan the
// seats already written.
std::string seatSection(uint32_t seatHigh, uint32_t seatLow) {
    return "Seat_" + std::to_string(seatHigh) + "-" + std::to_string(seatLow);
}

std::string galaxySuffix(uint32_t high, uint32_t low) {
    return std::to_string(high) + "-" + std::to_string(low);
}

// Opens an existing file for reading; false for a missing or unreadable one.
bool openExisting(Game& g, IniFile& ini, const std::string& path) {
    return files(g).exists(path) && ini.open(files(g), path);
}

// Saves the document owner-only; the file is created 0600 or replaced by a 0600 file.
bool saveOwnerOnly(Game& g, IniFile& ini) {
    // The scope has to live until save returns, since the save runs under it. The error text is
    // dropped; callers learn only success or failure.
    OwnerOnlyFiles scope(files(g));
    std::string error;
    return ini.save(files(g), error);
}

// A value read as a whole number, or nullopt (missing, not a number, or fractional).
std::optional<double> wholeNumber(const IniFile& ini, const std::string& section,
                                  const std::string& key) {
    // The NAN default makes a missing key fail the isfinite test, so it stays distinct from a
    // stored 0.
    const double v = ini.readReal(section, key, NAN);
    if (!std::isfinite(v) || std::floor(v) != v) return std::nullopt;
    return v;
}

// A missing half reads as 0 and so equals only a requested 0. A uint32_t converts to double
// exactly, so the comparison loses nothing.
bool galaxyMatches(const IniFile& ini, uint32_t high, uint32_t low) {
    return ini.readReal("Galaxy", "High", 0) == double(high) &&
           ini.readReal("Galaxy", "Low", 0) == double(low);
}

// Keeps empty parts: "a||b" gives "a", "" and "b", and an empty text gives one empty part.
// devicesOf relies on this to refuse a list with a gap. For the last part the count is huge and
// substr stops at the end of the text.
std::vector<std::string> splitBars(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

std::string joinBars(const std::vector<std::string>& keys) {
    std::string out;
    for (size_t i = 0; i < keys.size(); ++i) out += (i ? "|" : "") + keys[i];
    return out;
}

// Reads a seat's keys from either of two forms. A non-empty AuthorizationSet decides alone;
// otherwise InitialDevice comes first, followed by the numbered Device entries. The order is kept
// because the first key serves as the seat's binding.
std::vector<std::string> devicesOf(const IniFile& ini, uint32_t high, uint32_t low,
                                   uint32_t seatHigh, uint32_t seatLow) {
    if (!galaxyMatches(ini, high, low)) return {};
    const std::string section = seatSection(seatHigh, seatLow);
    std::vector<std::string> list;
    const std::string set = ini.readString(section, "AuthorizationSet", "");
    if (!set.empty()) {
        // Tested before splitting, so an oversized value costs no work. Sixteen keys of 128 digits
        // and 15 bars make 16 * 128 + 15 = 2063.
        if (set.size() > kAuthorizationSetMaxChars) return {};
        list = splitBars(set);
    } else {
        const std::string initial = ini.readString(section, "InitialDevice", "");
        if (!validKey(initial)) return {};
        list.push_back(initial);
        const std::optional<double> more = wholeNumber(ini, section, "AdditionalDevices");
        // A count of 2 reads Device0 and Device1. The top count of 15 plus the initial key reaches
        // the limit of 16. A count that is fractional or out of range adds nothing, and the
        // initial key stands alone.
        if (more && *more >= 0 && *more <= 15) {
            for (int i = 0; i < int(*more); ++i) {
                list.push_back(ini.readString(section, "Device" + std::to_string(i), ""));
            }
        }
    }
    // Matters for the bar form, where many short parts can fit within the allowed length.
    if (list.size() > kSeatDeviceLimit) return {};
    for (const std::string& k : list) {
        // One malformed key voids the whole set, so callers never work with a partly read list.
        if (!validKey(k)) return {};
    }
    return list;
}

std::string devicesPath(const std::string& folder) {
    return pathJoin(folder, kPrivateSeatDevicesFile);
}

// Accepts any finite number, fractions included, which expires_at needs. liveGrant tests the seat
// numbers for wholeness itself.
bool jsonWhole(const nlohmann::json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

// Turns one stored element into a grant, or nothing if a required field is missing, malformed, for
// another galaxy or out of its time window. The range checks come before the integer casts, so the
// casts cannot overflow.
std::optional<PrivatePairGrant> liveGrant(const nlohmann::json& e, uint32_t high, uint32_t low,
                                          bool lobby, double now) {
    if (!e.is_object()) return std::nullopt;
    double h = 0, l = 0, sh = 0, sl = 0, expires = 0;
    const auto field = [&e](const char* k, double& out) {
        const auto it = e.find(k);
        return it != e.end() && jsonWhole(*it, out);
    };
    if (!field("high", h) || !field("low", l) || h != double(high) || l != double(low))
        return std::nullopt;
    if (!field("seat_high", sh) || sh <= 0 || sh != std::floor(sh) || sh > double(kGuestIdLimit))
        return std::nullopt;
    // A lobby seat must have a low part of 0, while a campaign seat needs 1 to 4294967295, so a
    // grant of one sort cannot pass as the other.
    if (!field("seat_low", sl) || sl != std::floor(sl) || (lobby ? sl != 0 : sl <= 0) ||
        sl > 4294967295.0)
        return std::nullopt;
    const auto code = e.find("code");
    if (code == e.end() || !code->is_string() ||
        !scr_PrivateSeatHex(code->get<std::string>(), kPairCodeDigits))
        return std::nullopt;
    // A grant expiring exactly now has lapsed. One expiring six minutes ahead is refused too,
    // which also drops codes left far in the future when the clock is set back.
    if (!field("expires_at", expires) || !(now < expires) || expires > now + kGrantLifeDays)
        return std::nullopt;
    PrivatePairGrant grant;
    grant.code = code->get<std::string>();
    grant.high = high;
    grant.low = low;
    grant.seat_high = int64_t(sh);
    grant.seat_low = int64_t(sl);
    const auto recovery = e.find("recovery");
    // Optional, unlike the fields above: a missing or non-boolean value counts as false.
    grant.recovery = recovery != e.end() && recovery->is_boolean() && recovery->get<bool>();
    grant.expires_at = expires;
    return grant;
}

// The field names must match those liveGrant looks up, or written grants would be dropped at the
// next read.
nlohmann::json grantsJson(const std::vector<PrivatePairGrant>& grants) {
    nlohmann::json list = nlohmann::json::array();
    for (const PrivatePairGrant& g : grants) {
        list.push_back({{"code", g.code},
                        {"high", g.high},
                        {"low", g.low},
                        {"seat_high", g.seat_high},
                        {"seat_low", g.seat_low},
                        {"recovery", g.recovery},
                        {"expires_at", g.expires_at}});
    }
    return list;
}

// Applies the total cap and the per-minute rate to a new guest id. Ids start at 1, so next - 1 is
// the number already given out: with a cap of 100000, id 100000 is allowed and 100001 is not.
bool registrationAllowed(Game& g, int64_t next) {
    obj_ServerController& s = g.ServerController;
    const int64_t t = g.platform.clock().runMs();
    // Times are appended in run-clock order, so the oldest is in front and pruning can stop at the
    // first one younger than 60000 ms.
    auto& times = s.PrivateDirectoryGuestTimes;
    while (!times.empty() && t - times.front() >= 60000) times.pop_front();
    return next - 1 < s.PrivateDirectoryGuestCap &&
           int64_t(times.size()) < int64_t(s.PrivateDirectoryGuestsPerMinute);
}

}  // namespace

std::vector<std::string> scr_PrivateSeatReadDevices(Game& g, const std::string& folder,
                                                    uint32_t high, uint32_t low, uint32_t seatHigh,
                                                    uint32_t seatLow) {
    IniFile ini;
    if (!openExisting(g, ini, devicesPath(folder))) return {};
    return devicesOf(ini, high, low, seatHigh, seatLow);
}

// The first key of the set is the binding; an empty string means the seat has no usable set.
std::string scr_PrivateSeatReadBinding(Game& g, const std::string& folder, uint32_t high,
                                       uint32_t low, uint32_t seatHigh, uint32_t seatLow) {
    const std::vector<std::string> set =
        scr_PrivateSeatReadDevices(g, folder, high, low, seatHigh, seatLow);
    return set.empty() ? std::string() : set.front();
}

// Reads the file on each call, so a key removed from the set is refused from the next call on.
bool scr_PrivateSeatDeviceAuthorized(Game& g, const std::string& folder, uint32_t high,
                                     uint32_t low, uint32_t seatHigh, uint32_t seatLow,
                                     const std::string& key) {
    if (!validKey(key)) return false;
    for (const std::string& k : scr_PrivateSeatReadDevices(g, folder, high, low, seatHigh, seatLow))
        if (k == key) return true;
    return false;
}

// Binds a seat's first device, creating the file if needed. The first key wins: repeating it
// succeeds without a write, and a different key is refused.
bool scr_PrivateSeatWriteInitialBinding(Game& g, const std::string& folder, uint32_t high,
                                        uint32_t low, uint32_t seatHigh, uint32_t seatLow,
                                        const std::string& key) {
    if (high == 0 || low == 0 || seatHigh == 0 || seatLow == 0 || !validKey(key) ||
        !files(g).dirExists(folder)) {
        return false;
    }
    const std::string path = devicesPath(folder);
    const bool existed = files(g).entryExists(path);
    IniFile ini;
    // An entry that is present but cannot be opened, or belongs to another galaxy, stops here
    // instead of being overwritten as if new.
    if (existed && !openExisting(g, ini, path)) return false;
    if (existed && !galaxyMatches(ini, high, low)) return false;
    // save takes no path, so the document gets it from this open. The result is ignored because
    // the file is known to be absent.
    if (!existed) (void)ini.open(files(g), path);
    const std::string section = seatSection(seatHigh, seatLow);
    // A seat with an AuthorizationSet is past its first binding, so even a key already in that set
    // is refused here.
    if (!ini.readString(section, "AuthorizationSet", "").empty()) return false;
    const std::string initial = ini.readString(section, "InitialDevice", "");
    if (!initial.empty()) return initial == key;
    if (!existed) {
        ini.writeReal("Galaxy", "High", high);
        ini.writeReal("Galaxy", "Low", low);
    }
    ini.writeString(section, "InitialDevice", key);
    if (!saveOwnerOnly(g, ini)) return false;
    return scr_PrivateSeatReadBinding(g, folder, high, low, seatHigh, seatLow) == key;
}

// Extends a seat that already has a valid set; it cannot make the first binding. The whole set is
// written as AuthorizationSet, so a seat kept in the older form is read from the new one
// afterwards.
bool scr_PrivateSeatAddBinding(Game& g, const std::string& folder, uint32_t high, uint32_t low,
                               uint32_t seatHigh, uint32_t seatLow, const std::string& key) {
    if (!validKey(key)) return false;
    std::vector<std::string> set =
        scr_PrivateSeatReadDevices(g, folder, high, low, seatHigh, seatLow);
    if (set.empty()) return false;
    // Runs before the limit test so that a known key still succeeds on a full seat.
    for (const std::string& k : set) {
        if (k == key) return true;
    }
    if (set.size() >= kSeatDeviceLimit) return false;
    set.push_back(key);
    return scr_PrivateSeatWriteDeviceSet(g, folder, high, low, seatHigh, seatLow, set, false);
}

// Works only on an existing file of the same galaxy. With replace, exactly one key is accepted and
// it becomes the seat's only device.
bool scr_PrivateSeatWriteDeviceSet(Game& g, const std::string& folder, uint32_t high, uint32_t low,
                                   uint32_t seatHigh, uint32_t seatLow,
                                   const std::vector<std::string>& keys, bool replace) {
    if (keys.empty() || keys.size() > kSeatDeviceLimit || (replace && keys.size() != 1))
        return false;
    for (const std::string& k : keys) {
        if (!validKey(k)) return false;
    }
    const std::string joined = joinBars(keys);
    const std::string path = devicesPath(folder);
    IniFile ini;
    if (!openExisting(g, ini, path) || !galaxyMatches(ini, high, low)) return false;
    const std::string section = seatSection(seatHigh, seatLow);
    ini.writeString(section, "AuthorizationSet", joined);
    if (replace) {
        // No older key may survive in either form.
        ini.writeString(section, "InitialDevice", keys.front());
        ini.writeReal(section, "AdditionalDevices", 0);
        // Covers Device0 to Device14, the full range devicesOf can read.
        for (int i = 0; i < 15; ++i) ini.deleteKey(section, "Device" + std::to_string(i));
    }
    if (!saveOwnerOnly(g, ini)) return false;
    // A fresh document, so the comparison sees the file and not the values still held in ini.
    IniFile back;
    return openExisting(g, back, path) &&
           back.readString(section, "AuthorizationSet", "") == joined;
}

// Looks a key up in both directions: Keys maps key to id, Guests maps id to key, and Registry Next
// holds the id to give out next. A returned id is always at least 1, which leaves 0 free to mean
// refusal.
int64_t scr_PrivateDirectoryPrincipal(Game& g, const std::string& key) {
    obj_ServerController& s = g.ServerController;
    if (!s.PrivateDirectoryHostActive || !validKey(key)) return 0;
    const std::string path = pathJoin(s.SaveRoot, kDevicePrincipalsFile);
    IniFile ini;
    if (files(g).entryExists(path) ? !openExisting(g, ini, path) : !ini.open(files(g), path))
        return 0;
    const std::string stored = ini.readString("Keys", key, "");
    // A stored 0 counts as unregistered and goes on to registration. Text that is not a number
    // reads as NAN, which differs from 0, so it enters this branch and is refused.
    if (!stored.empty() && ini.readReal("Keys", key, NAN) != 0) {
        const std::optional<double> id = wholeNumber(ini, "Keys", key);
        if (!id || *id < 1 || *id > double(kGuestIdLimit)) return 0;
        const std::string idText = std::to_string(int64_t(*id));
        // The id counts only if its Guests entry points back to the same key.
        return ini.readString("Guests", idText, "") == key ? int64_t(*id) : 0;
    }
    double nextValue = 1;
    if (ini.hasKey("Registry", "Next")) {
        const std::optional<double> n = wholeNumber(ini, "Registry", "Next");
        if (!n) return 0;
        nextValue = *n;
    }
    // The strict upper bound leaves room to store next + 1: the last id given out is 2147483646.
    if (nextValue < 1 || nextValue >= double(kGuestIdLimit)) return 0;
    const int64_t next = int64_t(nextValue);
    const std::string nextText = std::to_string(next);
    // An id already taken means Next lags behind Guests; refusing keeps that guest's entry from
    // being overwritten.
    if (!ini.readString("Guests", nextText, "").empty()) return 0;
    if (!registrationAllowed(g, next)) return 0;
    ini.writeString("Guests", nextText, key);
    ini.writeReal("Keys", key, double(next));
    ini.writeReal("Registry", "Next", double(next + 1));
    if (!saveOwnerOnly(g, ini)) return 0;
    IniFile back;
    if (!openExisting(g, back, path) || back.readString("Guests", nextText, "") != key ||
        back.readReal("Keys", key, NAN) != double(next) ||
        back.readReal("Registry", "Next", NAN) != double(next + 1)) {
        return 0;
    }
    // Recorded only after the read-back, so a failed registration does not use up the minute's
    // allowance.
    s.PrivateDirectoryGuestTimes.push_back(g.platform.clock().runMs());
    return next;
}

// For galaxy 5-9 the lobby file is "LobbySeatCodes_5-9.ini" in the save root; campaign codes lie
// in the campaign's own folder.
std::string scr_PrivateSeatCodePath(Game& g, uint32_t high, uint32_t low, bool lobby) {
    const std::string& root = g.ServerController.SaveRoot;
    if (lobby) return pathJoin(root, "LobbySeatCodes_" + galaxySuffix(high, low) + ".ini");
    return pathJoin(pathJoin(root, saveCampaignFolderName(high, low)), kPrivateSeatCodesFile);
}

std::vector<PrivatePairGrant> scr_PrivateSeatReadCodes(Game& g, const std::string& path,
                                                       uint32_t high, uint32_t low, bool lobby) {
    IniFile ini;
    if (!openExisting(g, ini, path)) return {};
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
    // catches.
    const nlohmann::json list =
        nlohmann::json::parse(ini.readString("Codes", "Grants", "[]"), nullptr, false);
    if (list.is_discarded() || !list.is_array()) return {};
    const double now = g.platform.clock().dateTimeNow();
    // Grants are only ever left out, so equal sizes mean nothing was dropped and no rewrite is
    // needed. The live list is returned even if the purge fails.
    std::vector<PrivatePairGrant> live;
    for (size_t i = 0; i < list.size() && i < kGrantsLooked; ++i) {
        if (auto grant = liveGrant(list[i], high, low, lobby, now)) live.push_back(*grant);
    }
    // Lapsed and invalid codes leave the disk now, not at the next code issued.
    if (live.size() != list.size()) (void)scr_PrivateSeatWriteCodes(g, path, live);
    return live;
}

// Replaces the stored list as a whole; an empty vector writes "[]".
bool scr_PrivateSeatWriteCodes(Game& g, const std::string& path,
                               const std::vector<PrivatePairGrant>& grants) {
    const std::string text = grantsJson(grants).dump();
    IniFile ini;
    if (files(g).entryExists(path) ? !openExisting(g, ini, path) : !ini.open(files(g), path))
        return false;
    ini.writeString("Codes", "Grants", text);
    if (!saveOwnerOnly(g, ini)) return false;
    IniFile back;
    return openExisting(g, back, path) && back.readString("Codes", "Grants", "") == text;
}

std::string scr_PrivateDirectoryPendingDevicePath(Game& g, uint32_t high, uint32_t low) {
    return pathJoin(g.ServerController.SaveRoot,
                    "LobbySeatDevices_" + galaxySuffix(high, low) + ".ini");
}

// An existing lobby file takes precedence even when pending is false, so the campaign file is used
// only once no lobby file is there.
std::string scr_PrivateDirectoryDevicePath(Game& g, uint32_t high, uint32_t low, bool pending) {
    const std::string lobbyPath = scr_PrivateDirectoryPendingDevicePath(g, high, low);
    if (pending || files(g).entryExists(lobbyPath)) return lobbyPath;
    return pathJoin(pathJoin(g.ServerController.SaveRoot, saveCampaignFolderName(high, low)),
                    kDirectorySeatDevicesFile);
}

// No file gives an empty array, meaning no bindings yet, while nullopt means retired or
// unreadable. Callers must keep the two apart.
std::optional<nlohmann::json> scr_PrivateDirectorySeatBindings(Game& g, uint32_t high,
                                                               uint32_t low) {
    const std::string path = scr_PrivateDirectoryDevicePath(g, high, low);
    if (!files(g).entryExists(path)) return nlohmann::json::array();
    if (scr_PrivateDirectoryRetired(g, high, low)) return std::nullopt;
    IniFile ini;
    if (!openExisting(g, ini, path)) return std::nullopt;
    nlohmann::json list =
        nlohmann::json::parse(ini.readString("Seats", "Bindings", ""), nullptr, false);
    if (list.is_discarded() || !list.is_array()) return std::nullopt;
    return list;
}

// Looks only at the lobby file; a missing or unreadable one counts as not retired.
bool scr_PrivateDirectoryRetired(Game& g, uint32_t high, uint32_t low) {
    IniFile ini;
    if (!openExisting(g, ini, scr_PrivateDirectoryPendingDevicePath(g, high, low))) return false;
    return ini.readReal("Seats", "Retired", 0) == 1;
}

// Bindings and the Retired mark go out in one save. The mark is written each time, so a call that
// leaves retired at its default clears an earlier one.
bool scr_PrivateDirectoryWriteBindings(Game& g, const std::string& path,
                                       const nlohmann::json& bindings, bool retired) {
    if (!bindings.is_array()) return false;
    const std::string text = bindings.dump();
    IniFile ini;
    if (files(g).entryExists(path) ? !openExisting(g, ini, path) : !ini.open(files(g), path))
        return false;
    ini.writeString("Seats", "Bindings", text);
    ini.writeReal("Seats", "Retired", retired ? 1 : 0);
    if (!saveOwnerOnly(g, ini)) return false;
    IniFile back;
    return openExisting(g, back, path) && back.readString("Seats", "Bindings", "") == text &&
           back.readReal("Seats", "Retired", NAN) == (retired ? 1 : 0);
}

// Leaves the settings, PrivateSeatPromptDrawn and the two deques of times alone, so a reset does
// not restart the rate limits.
void scr_PrivateSeatReset(Game& g) {
    obj_ServerController& s = g.ServerController;
    s.PrivateSeatRequests.clear();
    s.PrivateSeatReplay.reset();
    s.PrivatePairRequests.clear();
    s.PrivateSeatPromptSerial = 0;
    s.PrivateSeatPromptShownMS = 0;
    s.PrivateSeatPromptKeyReleased = false;
    s.PrivatePairPanel = false;
    s.PrivatePairSeat = -1;
    s.PrivateDirectoryCodeSeat.reset();
    s.PrivatePairDisplay.clear();
    s.PrivatePairDisplayUntil = 0;
    s.PrivatePairDisplayRecovery = false;
    s.PrivateSeatApprovalUntil = 0;
    s.PrivateSeatClientCode.clear();
    s.PrivatePairCode.clear();
    s.PrivatePairNonce.clear();
    s.PrivatePairPublic.clear();
    s.PrivateDirectoryClient = false;
    s.PrivateDirectoryClientKey.clear();
}
