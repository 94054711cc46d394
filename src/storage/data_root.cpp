/*
 * Looks after the save folders below the data root: it builds and parses their names, purges data
 * of a retired baseline, starts a campaign and finds the newest checkpoint. scr_SaveInit has to
 * run first, as it sets the versions and roots, applies the baseline and decides SaveReady,
 * without which scr_SaveBeginCampaign refuses. These steps share their state through
 * ServerController, with SaveLastError holding the message for a failure. Campaign folder names
 * found on disk must pass the strict parser before they are deleted or opened.
 */
#include "storage/data_root.h"

#include <cmath>
#include <vector>

#include "game.h"
#include "storage/save_codec.h"

namespace {

// A text without a line end comes back whole, since substr takes npos as "to the end".
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// Digits only, no leading zero, at most ten of them; the value or -1.
int64_t plainDecimal(std::string_view s) {
    // Ten digits cannot overflow int64_t. Refusing leading zeros gives each number one spelling,
    // so a parsed folder name can be rebuilt exactly: "0" and "12" pass, "012" does not.
    if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return -1;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Collects the names a pattern lists and closes the listing before anyone acts on them.
std::vector<std::string> listNames(FileSystem& fs, const std::string& pattern, bool directories) {
    std::vector<std::string> names;
    for (std::string n = fs.findFirst(pattern, directories); !n.empty(); n = fs.findNext()) {
        names.push_back(n);
    }
    fs.findClose();
    return names;
}

// scr_SaveApplyBaseline reads token 1 back as the stored baseline. With the values from
// scr_SaveInit the text ends in "|6|45".
std::string baselineMarkerText(const obj_ServerController& s) {
    return std::string(kSaveBaselineTag) + "|" + std::to_string(s.SaveDataBaselineVersion) + "|" +
           std::to_string(s.MinimumCompatibleCacheBuildID);
}

}  // namespace

// A failure goes to the debug log and the return value but not to SaveLastError, so callers may
// ignore it.
bool savePointerFileWrite(Game& g, const std::string& path, std::string_view text) {
    std::string error;
    if (replaceFileAtomic(g.platform.files(), path, text, error) == FileStep::None) return true;
    g.platform.log().debug("Pointer file not written: " + error);
    return false;
}

// saveCampaignIdOfFolder is the inverse and must change with it. 45123 and 7 give
// "Campaign_45123-7".
std::string saveCampaignFolderName(uint32_t high, uint32_t low) {
    return "Campaign_" + std::to_string(high) + "-" + std::to_string(low);
}

// high and low are written only on success. The split is at the first dash, so "Campaign_5-6-7"
// leaves "6-7" as the second half, which plainDecimal refuses.
bool saveCampaignIdOfFolder(std::string_view name, uint32_t& high, uint32_t& low) {
    constexpr std::string_view prefix = "Campaign_";
    if (name.substr(0, prefix.size()) != prefix) return false;
    std::string_view rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return false;
    const int64_t h = plainDecimal(rest.substr(0, dash));
    const int64_t l = plainDecimal(rest.substr(dash + 1));
    // The lower bound also catches the -1 of plainDecimal. The upper one is needed before the
    // casts, because ten digits can exceed 32 bits.
    if (h < 1 || h > kCampaignIDMax || l < 1 || l > kCampaignIDMax) return false;
    high = uint32_t(h);
    low = uint32_t(l);
    return true;
}

bool saveCampaignFolderNameValid(std::string_view name) {
    uint32_t high = 0, low = 0;
    return saveCampaignIdOfFolder(name, high, low);
}

// "Turn12" gives 12 and "Turn0" gives 0; "Turn", "Turn012" and any other name give -1.
int64_t saveTurnFolderRound(std::string_view name) {
    if (name.substr(0, 4) != "Turn") return -1;
    return plainDecimal(name.substr(4));
}

// Allows 1 to 24 bytes of printable ASCII with at least one that is not a space. Non-ASCII
// characters in UTF-8 fail, as their bytes are above 126.
bool saveDisplayNameValid(std::string_view name) {
    if (name.empty() || name.size() > 24) return false;
    bool visible = false;
    for (unsigned char c : name) {
        if (c < 32 || c > 126) return false;
        if (c != ' ') visible = true;
    }
    return visible;
}

std::string saveDisplayName(const std::string& galaxyName, double stamp) {
    return saveDisplayNameValid(galaxyName) ? galaxyName : scr_FormatSaveTimestamp(stamp);
}

bool scr_SaveDeleteTree(Game& g, const std::string& path) {
    FileSystem& fs = g.platform.files();
    // A missing folder counts as deleted, so a purge that failed halfway can simply be run again.
    if (!fs.dirExists(path)) return true;
    return fs.removeTree(path) && !fs.dirExists(path);
}

// Returns true only when the data under root matches this baseline. The marker is written last: if
// a purge is cut short, the old marker remains and the next start purges again.
bool scr_SaveApplyBaseline(Game& g, const std::string& root) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    const std::string marker = pathJoin(root, "SaveBaseline.txt");

    // A marker that is there but cannot be read, or carries our tag with a baseline that is
    // no number, may belong to a newer build: purging on it could delete every campaign.
    double stored = 0;
    if (fs.entryExists(marker)) {
        const std::optional<std::string> text = fs.readAll(marker);
        if (!text) {
            s.SaveLastError = scr_Text(g, "Could not read save baseline marker.");
            return false;
        }
        const std::string line = firstLine(*text);
        // With no marker, or a line without our tag, stored stays 0 and the data is treated as
        // older than any baseline above 0.
        if (scr_SaveToken(line, 0) == kSaveBaselineTag &&
            !saveParseNumber(scr_SaveToken(line, 1), stored)) {
            s.SaveLastError = scr_Text(g, "Save baseline marker is damaged.");
            return false;
        }
    }
    // With a current baseline of 6, a stored 7 stops here untouched, 6 returns true below, and 5
    // goes on to the purge.
    if (stored > s.SaveDataBaselineVersion) {
        s.SaveLastError = scr_Text(g, "Save data belongs to a newer incompatible baseline.");
        return false;
    }
    if (stored == s.SaveDataBaselineVersion) return true;

    // Only the folders this system itself makes are purged: campaign folders by their exact
    // name form, so a folder the user named "Campaign_backup" or a plain file stays.
    bool failed = false;
    // A failure is only noted, so the remaining folders are still deleted; the marker is then not
    // written.
    for (const char* folder : {"Hosted Games", "Joined Games", "PlayerCache"}) {
        if (!scr_SaveDeleteTree(g, pathJoin(root, folder))) failed = true;
    }
    for (const std::string& name : listNames(fs, pathJoin(root, "Campaign_*"), true)) {
        if (!saveCampaignFolderNameValid(name)) continue;
        if (!scr_SaveDeleteTree(g, pathJoin(root, name))) failed = true;
    }
    if (failed) {
        s.SaveLastError = scr_Text(g, "Could not purge saves from the retired save baseline.");
        return false;
    }

    // The replace renames over the old marker, so a crash leaves the old or the new one,
    // never a torn line; it removes a leftover temporary first.
    const std::string text = baselineMarkerText(s);
    std::string error;
    const FileStep step = replaceFileAtomic(fs, marker, text, error);
    if (step != FileStep::None) g.platform.log().debug("Save baseline marker: " + error);
    // This only chooses between two messages: any step other than None makes the function return
    // false, here or after the read-back.
    const bool renamed =
        step == FileStep::None || step == FileStep::RenameTemp || step == FileStep::ConfirmFinal;
    if (!renamed) {
        s.SaveLastError = scr_Text(g, "Could not write save baseline marker.");
        return false;
    }
    const std::optional<std::string> back = fs.readAll(marker);
    if (step != FileStep::None || !back || firstLine(*back) != text) {
        s.SaveLastError = scr_Text(g, "Could not finalize save baseline marker.");
        return false;
    }
    return true;
}

// Resets the campaign state, so no campaign is current afterwards. The version numbers must be set
// before scr_SaveApplyBaseline, which compares them with the marker and writes them into it.
void scr_SaveInit(Game& g) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    s.SaveFormatVersion = 6;
    s.MinimumSaveFormatVersion = 6;
    s.SaveDataBaselineVersion = 6;
    s.MinimumCompatibleCacheBuildID = 45;
    s.SaveReady = false;
    s.SaveLastError.clear();
    s.CampaignIDHigh = 0;
    s.CampaignIDLow = 0;
    s.CampaignFolderName.clear();
    s.CampaignRoot.clear();
    s.SaveLastMasterPath.clear();

    const std::string root = g.platform.dataRoot();
    // From here on nothing below the root follows a link.
    fs.confineTo(root);
    fs.makeDirs(root);
    s.LegacySaveRoot = root;
    s.HostedGamesRoot = pathJoin(root, "Hosted Games");
    s.JoinedGamesRoot = pathJoin(root, "Joined Games");

    // The two game folders are made only after this call, because a purge deletes both.
    const bool allowed = scr_SaveApplyBaseline(g, root);
    if (allowed) {
        fs.makeDirs(s.HostedGamesRoot);
        fs.makeDirs(s.JoinedGamesRoot);
    }
    s.SaveRoot = s.HostedGamesRoot;
    // The folders themselves are checked, as the results of makeDirs are not looked at.
    s.SaveReady = allowed && fs.dirExists(s.HostedGamesRoot) && fs.dirExists(s.JoinedGamesRoot);
    // A message from the baseline step is kept, as it names the cause more closely.
    if (!s.SaveReady && s.SaveLastError.empty()) {
        s.SaveLastError =
            std::string(scr_Text(g, "Could not create hosted/joined save roots under: ")) + root;
    }
}

// With both halves 0 it picks a new ID; with both set it uses them, and a single 0 is refused. It
// may suspend during the search, so g must outlive the returned Resumable.
Resumable<bool> scr_SaveBeginCampaign(Game& g, double high, double low) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    if (s.NetworkMode != 1 || !s.SaveReady) co_return false;
    auto idPart = [](double v) {
        // The finite test comes first, since infinity equals its own floor. The bounds make the
        // later casts to uint32_t exact.
        return std::isfinite(v) && v == std::floor(v) && v >= 0 && v <= kCampaignIDMax;
    };
    if (!idPart(high) || !idPart(low) || ((high == 0) != (low == 0))) co_return false;

    const double stamp = g.platform.clock().dateTimeNow();
    if (high != 0) {
        s.CampaignIDHigh = uint32_t(high);
        s.CampaignIDLow = uint32_t(low);
    } else {
        // The whole days of the clock become the high half: a stamp of 45123.75 gives 45123.
        const double day = std::floor(stamp);
        s.CampaignIDHigh = uint32_t(std::clamp(day, 1.0, double(kCampaignIDMax)));
        const int64_t start = g.platform.random.irandomRange(1, int64_t(kCampaignIDMax) + 1);
        for (int64_t k = 0; k < int64_t(kCampaignIDMax); ++k) {
            co_await scr_ServerWorkBudget(g);
            int64_t candidate = start + k;
            // Wraps past the top, so each low half is tried once whatever the random start: one
            // step above kCampaignIDMax becomes 1.
            if (candidate > kCampaignIDMax) candidate -= kCampaignIDMax;
            s.CampaignIDLow = uint32_t(candidate);
            const std::string path =
                pathJoin(s.SaveRoot, saveCampaignFolderName(s.CampaignIDHigh, s.CampaignIDLow));
            if (!fs.dirExists(path) && !fs.exists(path)) break;
        }
    }
    s.CampaignFolderName = saveCampaignFolderName(s.CampaignIDHigh, s.CampaignIDLow);
    s.CampaignRoot = pathJoin(s.SaveRoot, s.CampaignFolderName);
    // Catches both a given ID whose folder already exists and a search that ended without a free
    // name.
    if (fs.dirExists(s.CampaignRoot) || fs.exists(s.CampaignRoot)) {
        s.SaveLastError = scr_Text(g, "Could not allocate a unique campaign ID.");
        co_return false;
    }

    const std::string host = pathJoin(s.CampaignRoot, "Host");
    const std::string logs = pathJoin(s.CampaignRoot, "PlayerLogs");
    fs.makeDirs(host);
    fs.makeDirs(logs);
    // Reuses the global flag: while it stays false, the next call returns at its first check.
    s.SaveReady = fs.dirExists(host) && fs.dirExists(logs);
    if (s.SaveReady) {
        // Pointer files: a failure to write either only loses a convenience.
        savePointerFileWrite(g, pathJoin(s.CampaignRoot, "DisplayName.txt"),
                             saveDisplayName(s.GalaxyName, stamp));
        savePointerFileWrite(g, pathJoin(s.SaveRoot, "LatestCampaign.txt"), s.CampaignFolderName);
    } else {
        s.SaveLastError =
            std::string(scr_Text(g, "Could not prepare campaign folders: ")) + s.CampaignRoot;
    }
    co_return s.SaveReady;
}

// Follows the pointer file when it names an existing campaign, else the folder listing. An empty
// result means that no campaign or no turn with a master file was found.
std::string scr_SaveFindLatest(Game& g) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    const std::string pointer = pathJoin(s.SaveRoot, "LatestCampaign.txt");
    // A name read from a file is used only in its exact expected form.
    std::string folder;
    if (fs.exists(pointer)) folder = firstLine(fs.readAll(pointer).value_or(""));
    if (!saveCampaignFolderNameValid(folder) || !fs.dirExists(pathJoin(s.SaveRoot, folder))) {
        folder.clear();
        // The last valid name the listing yields is taken; the IDs are not compared.
        for (const std::string& name : listNames(fs, pathJoin(s.SaveRoot, "Campaign_*"), true)) {
            if (saveCampaignFolderNameValid(name) && fs.dirExists(pathJoin(s.SaveRoot, name))) {
                folder = name;
            }
        }
        if (folder.empty()) return "";
    }

    const std::string host = pathJoin(pathJoin(s.SaveRoot, folder), "Host");
    int64_t best = -1;
    for (const std::string& name : listNames(fs, pathJoin(host, "Turn*"), true)) {
        const int64_t round = saveTurnFolderRound(name);
        // Compares numbers, so Turn10 beats Turn9. Names that are no turn give -1, which is never
        // above best and is skipped here.
        if (round <= best) continue;
        // A turn without its master file does not count: if Turn12 lacks it and Turn11 has it,
        // best is 11.
        if (fs.exists(pathJoin(pathJoin(host, name), "Master_BeginningState.hxl"))) best = round;
    }
    if (best < 0) return "";
    // Rebuilding the name from the number finds the same folder, because plainDecimal accepts no
    // leading zeros.
    return pathJoin(host, "Turn" + std::to_string(best)) + "/Master_BeginningState.hxl";
}
