/*
 * Finds the campaigns saved on disk, fills one chooser row for each that has a host checkpoint,
 * and reads a small star map from a chosen checkpoint. Listing collects folder names from the save
 * root and then the legacy root, and each usable folder is appended to the parallel CampaignChoice
 * arrays of g.ServerController under one shared index. Checkpoints are read as lines whose first
 * token is a tag, and the order of those lines matters to both readers. The listing ends by
 * loading the preview of row 0, which depends on the select purpose having been set to 0 first.
 */
#include "storage/campaign_chooser.h"

#include <algorithm>

#include "game.h"
#include "storage/campaign_probe.h"
#include "storage/data_root.h"
#include "storage/save_codec.h"
#include "text/text.h"

namespace {

// Zeros mean not found: with playerId 0 the row shows the race as "Unknown" and the home as "-".
struct SeatRead {
    int players = 0;
    int playerId = 0;
    int raceId = 0;
    int homeId = 0;
};

// The records a row needs all come before the first "SHIP".
SeatRead readSeat(Game& g, const std::string& path) {
    const obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    SeatRead r;
    const int file = fs.textOpenRead(path);
    // A checkpoint that cannot be opened still gets its row, with 0 players and no seat.
    if (file < 0) return r;
    std::string line;
    while (fs.textReadLine(file, line)) {
        const std::string tag = scr_SaveToken(line, 0);
        if (tag == "SHIP") break;
        if (tag == "STATE") {
            r.players = int(scr_SaveNumber(line, 4));
        } else if (tag == "PLAYER") {
            const double kind = scr_SaveNumber(line, 10);
            // Kind 0 never matches, so a seat without an identity is not taken for the local
            // player even when the local kind is 0 as well. Kind, high and low must all agree.
            if (kind > 0 && kind == s.LocalIdentityKind &&
                scr_SaveNumber(line, 11) == s.LocalIdentityHigh &&
                scr_SaveNumber(line, 12) == s.LocalIdentityLow) {
                r.playerId = int(scr_SaveNumber(line, 1));
                r.raceId = int(scr_SaveNumber(line, 3));
            }
        } else if (tag == "NPCHOME") {
            // Home lines are matched against the seat found so far, so this relies on the PLAYER
            // line coming before its NPCHOME line.
            if (r.playerId > 0 && scr_SaveNumber(line, 1) == r.playerId) {
                r.homeId = int(scr_SaveNumber(line, 2));
            }
        }
    }
    fs.textClose(file);
    return r;
}

// The campaign id's high part from "Campaign_H-L"; 0 without a "-" after it.
double folderHigh(const std::string& name) {
    // Skips the nine characters of "Campaign_": "Campaign_12-34" leaves "12-34" and yields 12.
    // substr throws on a name shorter than nine, which the length test in scr_SaveListCampaigns
    // keeps out.
    const std::string rest = name.substr(9);
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0) return 0;
    double v = 0;
    return saveParseNumber(rest.substr(0, dash), v) ? v : 0;
}

std::string displayName(Game& g, const std::string& folder, const std::string& name) {
    FileSystem& fs = g.platform.files();
    const std::string file = pathJoin(folder, "DisplayName.txt");
    if (fs.exists(file)) {
        // A failed read counts as empty text, and an empty first line falls through to the
        // timestamp, so neither leaves a blank name. Only the first line is used: "Alpha" followed
        // by a line of notes gives "Alpha".
        const std::string text = fs.readAll(file).value_or("");
        const std::string first = text.substr(0, text.find_first_of("\r\n"));
        if (!first.empty()) return first;
    }
    return scr_FormatSaveTimestamp(folderHigh(name));
}

void addRow(Game& g, const std::string& root, const std::string& name) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    const std::string folder = pathJoin(root, name);
    std::string path;
    const int64_t round = saveNewestCheckpoint(fs, pathJoin(folder, "Host"), path);
    // Leaving before the count is raised keeps a folder without a checkpoint from taking up a row.
    if (round < 0) return;
    const SeatRead seat = readSeat(g, path);
    // The old count is the new row's index. Nothing here checks it against the row limit; the
    // caller does that by capping how many names it asks for.
    const size_t i = size_t(s.CampaignChoiceCount++);
    s.CampaignChoiceNameAR[i] = displayName(g, folder, name);
    s.CampaignChoiceTurnAR[i] = int(round);
    s.CampaignChoiceSubmittedAR[i] = false;
    s.CampaignChoicePlayerCountAR[i] = seat.players;
    s.CampaignChoicePathAR[i] = path;
    const RuleTables& rules = g.WorldState;
    std::string race = "Unknown";
    int emblem = -1;
    for (int r = 0; r < rules.RaceCount && seat.playerId > 0; ++r) {
        if (rules.RaceIDAR[size_t(r)] != seat.raceId) continue;
        race = rules.RaceNameAR[size_t(r)];
        // Race row 3 gives frame 6 and row 20 gives 40; later rows keep -1.
        if (r <= 20) emblem = r * 2;
    }
    s.CampaignChoiceRaceAR[i] = race;
    s.CampaignChoiceEmblemFrameAR[i] = emblem;
    s.CampaignChoiceHomeAR[i] = seat.homeId > 0 ? scr_FormatStarLocation(seat.homeId) : "-";
}

// Names of "Campaign_*" entries, the listing closed before any campaign is read.
std::vector<std::string> campaignNames(FileSystem& fs, const std::string& root, int most) {
    std::vector<std::string> names;
    for (std::string n = fs.findFirst(pathJoin(root, "Campaign_*"), true);
         !n.empty() && int(names.size()) < most; n = fs.findNext()) {
        if (n != "." && n != "..") names.push_back(n);
    }
    fs.findClose();
    return names;
}

}  // namespace

// Drops only the two flags; the star and link data stay until scr_LoadCampaignPreview empties
// them.
void campaignPreviewClear(Game& g) {
    g.ServerController.CampaignPreviewAllowed = false;
    g.ServerController.CampaignPreviewReady = false;
}

int scr_SaveListCampaigns(Game& g) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    s.CampaignChoiceCount = 0;
    s.CampaignChoiceIndex = 0;
    s.CampaignChoiceScroll = 0;
    // The preview loader refuses any purpose other than 0, so this has to be set before the call
    // further down.
    s.CampaignSelectPurpose = 0;
    // A name from the listing is used only when it is a campaign name at all.
    for (const std::string& name : campaignNames(fs, s.SaveRoot, kCampaignChoiceRows)) {
        // More than nine characters means something follows "Campaign_", as folderHigh needs.
        if (name.size() > 9) addRow(g, s.SaveRoot, name);
    }
    const int rest = kCampaignChoiceRows - s.CampaignChoiceCount;
    // With both roots equal, a second pass would list every campaign twice. Passing the remaining
    // room as the cap keeps both passes together within kCampaignChoiceRows.
    if (rest > 0 && s.LegacySaveRoot != s.SaveRoot) {
        for (const std::string& name : campaignNames(fs, s.LegacySaveRoot, rest)) {
            if (name.size() > 9) addRow(g, s.LegacySaveRoot, name);
        }
    }
    if (s.CampaignChoiceCount > 0) {
        sessionMenuOpen(s, SessionMenu::CampaignChooser);
        (void)scr_LoadCampaignPreview(g, s.CampaignChoicePathAR[0]);
    } else {
        s.CampaignPreviewReady = false;
        g.ClientController.OrderStatus =
            std::string(scr_Text(g, "No complete campaign checkpoints were found."));
    }
    return s.CampaignChoiceCount;
}

bool scr_LoadCampaignPreview(Game& g, const std::string& path) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    campaignPreviewClear(g);
    // Goes up on every call, refused ones included, since the preview data is emptied either way.
    ++s.CampaignPreviewRevision;
    s.CampaignPreviewStarCount = 0;
    s.CampaignPreviewLinkCount = 0;
    s.CampaignPreviewKnownAR.assign(kCampaignPreviewStars, false);
    s.CampaignPreviewXAR.assign(kCampaignPreviewStars, 0);
    s.CampaignPreviewYAR.assign(kCampaignPreviewStars, 0);
    s.CampaignPreviewOwnerAR.assign(kCampaignPreviewStars, 0);
    s.CampaignPreviewLinkAAR.clear();
    s.CampaignPreviewLinkBAR.clear();
    // The bounds start inverted so that the first star sets all four; without a star they stay
    // inverted.
    s.CampaignPreviewMinX = s.CampaignPreviewMinY = 1000000;
    s.CampaignPreviewMaxX = s.CampaignPreviewMaxY = -1000000;
    // The length test comes first because size() - 4 would wrap around on a shorter path.
    const bool cache = path.size() >= 4 && path.compare(path.size() - 4, 4, ".hxp") == 0;
    if (s.CampaignSelectPurpose != 0 || s.HostModeChoice != 1 || cache || !fs.exists(path)) {
        return false;
    }
    const int file = fs.textOpenRead(path);
    if (file < 0) return false;
    bool allowed = false;
    std::string line;
    while (fs.textReadLine(file, line)) {
        const std::string tag = scr_SaveToken(line, 0);
        if (tag == "SERVER") {
            // STAR and LINK lines count only after a SERVER line has granted the preview; earlier
            // ones are passed over.
            allowed = scr_SaveNumber(line, 5) != 0;
        } else if (allowed && tag == "STAR") {
            const double index = scr_SaveNumber(line, 1) - 1;
            // Tested as a double before the cast, and negated so that NaN is refused too.
            if (!(index >= 0 && index < kCampaignPreviewStars)) continue;
            const size_t i = size_t(index);
            const double x = scr_SaveNumber(line, 3), y = scr_SaveNumber(line, 4);
            s.CampaignPreviewKnownAR[i] = true;
            s.CampaignPreviewXAR[i] = x;
            s.CampaignPreviewYAR[i] = y;
            s.CampaignPreviewOwnerAR[i] = int(scr_SaveNumber(line, 5));
            // This is the highest index plus one, not the number of stars read: ids 1 and 5 give
            // 5, and CampaignPreviewKnownAR tells the gaps apart.
            s.CampaignPreviewStarCount = std::max(s.CampaignPreviewStarCount, int(i) + 1);
            s.CampaignPreviewMinX = std::min(s.CampaignPreviewMinX, x);
            s.CampaignPreviewMinY = std::min(s.CampaignPreviewMinY, y);
            s.CampaignPreviewMaxX = std::max(s.CampaignPreviewMaxX, x);
            s.CampaignPreviewMaxY = std::max(s.CampaignPreviewMaxY, y);
        } else if (allowed && tag == "LINK") {
            const double a = scr_SaveNumber(line, 1) - 1, b = scr_SaveNumber(line, 2) - 1;
            // Requiring b > a keeps one copy of a route listed from both ends: "2 5" is stored as
            // 1 and 4, "5 2" is dropped. The upper bound keeps both casts within int.
            if (a >= 0 && b > a && b < 1e9 && s.CampaignPreviewLinkCount < kCampaignPreviewLinks) {
                s.CampaignPreviewLinkAAR.push_back(int(a));
                s.CampaignPreviewLinkBAR.push_back(int(b));
                ++s.CampaignPreviewLinkCount;
            }
        }
    }
    fs.textClose(file);
    s.CampaignPreviewAllowed = allowed;
    // Allowed without ready means that the checkpoint permits a preview but held no usable star.
    s.CampaignPreviewReady = allowed && s.CampaignPreviewStarCount > 0;
    return s.CampaignPreviewReady;
}
